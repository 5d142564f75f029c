#pragma once
// A picture of bullets: a text of lines in which "*" fires and any other character is a gap;
// lines starting with "#" are comments. The last line fires first, each line _NextLineDelay
// after the one below it, so the picture reads upright to whoever it flies at.
#include <string>
#include <string_view>
#include <vector>

#include "combat/zep_base_shot.h"
#include "engine/scene/scene.h"

class ZepPaintShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepPaintShot, ZepBaseShot)
public:
    engine::AssetRef<engine::TextAsset> PaintDataText;
    float PaintCenterAngle = 180.0f;  // degrees
    float BetweenAngle = 3.0f;        // degrees between columns
    float NextLineDelay = 0.1f;       // seconds

    // The picture's lines, first to last: split at "\n", "\r\n" or "\r", comments dropped.
    // A final line end closes the last line rather than opening an empty one. Empty when no
    // line holds anything but blanks.
    static std::vector<std::string> ParsePaintData(std::string_view text);
    // The angle of column 0 for a picture whose first line to fire is `width` wide (an even
    // width starts one step further out than centred).
    static float StartAngle(int width, float centerAngle, float betweenAngle);

    void Shot() override { StartRoutine(Fire()); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Fire();
};

#pragma once
// Line renderers: a ribbon through a list of points, in the world's xy plane.
//
// The width and the colour are read along the line (0 at the first point, 1 at the last, by
// distance): width = widthCurve x widthMultiplier, colour = colorGradient. The texture (the
// material's main texture, with its offset and tiling, repeating) runs along the line as u
// and across it as v; textureMode chooses how u runs. The beam material ("Sprites/Beam")
// reads u through "_XTiling" (repeats along the line) and "_XPos" (scroll) and fades by
// "_Alpha"; set them on the renderer's property block to change one beam alone.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/render/renderer.h"

namespace engine {

namespace detail {
struct StripPoint;
}

enum class LineTextureMode : std::uint8_t {
    Stretch,               // u from 0 to 1 over the whole line
    Tile,                  // u in world units along the line (repeats once per unit)
    DistributePerSegment,  // u from 0 to 1 spread evenly over the points
    RepeatPerSegment,      // u from 0 to 1 over each segment
};
template <>
struct EnumText<LineTextureMode> {
    static constexpr EnumEntry<LineTextureMode> entries[] = {
        {LineTextureMode::Stretch, "Stretch"},
        {LineTextureMode::Tile, "Tile"},
        {LineTextureMode::DistributePerSegment, "DistributePerSegment"},
        {LineTextureMode::RepeatPerSegment, "RepeatPerSegment"}};
};

// The look that line and trail renderers share: width and colour along the ribbon (read at
// 0..1 from its start to its end), how the texture runs, and the rounded ends.
class RibbonStyle {
public:
    // ---- width (world units) and colour along the ribbon
    const AnimationCurve& widthCurve() const { return widthCurve_; }
    void SetWidthCurve(AnimationCurve curve) { widthCurve_ = std::move(curve); }
    float widthMultiplier() const { return widthMultiplier_; }
    void SetWidthMultiplier(float m) { widthMultiplier_ = m; }
    // Setting either end makes the width a straight line between the two ends (multiplier 1).
    float startWidth() const { return widthCurve_.Evaluate(0.0f) * widthMultiplier_; }
    void SetStartWidth(float width);
    float endWidth() const { return widthCurve_.Evaluate(1.0f) * widthMultiplier_; }
    void SetEndWidth(float width);

    const Gradient& colorGradient() const { return colorGradient_; }
    void SetColorGradient(Gradient gradient) { colorGradient_ = std::move(gradient); }
    // Setting either end makes the colour a blend between the two ends.
    Color startColor() const { return colorGradient_.Evaluate(0.0f); }
    void SetStartColor(Color color);
    Color endColor() const { return colorGradient_.Evaluate(1.0f); }
    void SetEndColor(Color color);

    LineTextureMode textureMode() const { return textureMode_; }
    void SetTextureMode(LineTextureMode mode) { textureMode_ = mode; }
    // Extra vertices rounding each end (0: square ends).
    int numCapVertices() const { return numCapVertices_; }
    void SetNumCapVertices(int n) { numCapVertices_ = std::clamp(n, 0, 90); }

protected:
    RibbonStyle();
    ~RibbonStyle() = default;
    RibbonStyle(const RibbonStyle&) = default;
    RibbonStyle& operator=(const RibbonStyle&) = default;

    float WidthAt(float t) const { return widthCurve_.Evaluate(t) * widthMultiplier_; }
    Color ColorAt(float t) const { return colorGradient_.Evaluate(t); }
    // The look's fields; content may give the two ends instead of a curve or a gradient.
    void VisitStyleFields(FieldVisitor& v);

private:
    AnimationCurve widthCurve_;
    float widthMultiplier_ = 1.0f;
    Gradient colorGradient_;
    LineTextureMode textureMode_ = LineTextureMode::Stretch;
    int numCapVertices_ = 0;
};

class LineRenderer : public Renderer, public RibbonStyle {
    ENGINE_BEHAVIOUR(LineRenderer, Renderer)

public:
    LineRenderer() = default;
    LineRenderer(const LineRenderer&) = default;

    // ---- points (world space with useWorldSpace, else in the object's own space)
    int positionCount() const { return static_cast<int>(positions_.size()); }
    // New points start at the origin; negative counts as 0.
    void SetPositionCount(int count);
    // An index outside the points logs an error and changes nothing (reads give zero).
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;
    // Replaces every point (positionCount becomes the list's size).
    void SetPositions(std::span<const Vector3> positions);
    // Copies up to out.size() points; returns how many were copied.
    int GetPositions(std::span<Vector3> out) const;
    const std::vector<Vector3>& positions() const { return positions_; }

    bool useWorldSpace() const { return useWorldSpace_; }
    void SetUseWorldSpace(bool world) { useWorldSpace_ = world; }
    // Joins the last point back to the first.
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }

    Bounds bounds() const override;
    bool BuildGeometry(DrawGeometry& out) const override;
    bool hasContent() const override { return positions_.size() >= 2; }
    void VisitFields(FieldVisitor& v) override;

private:
    std::vector<Vector3> WorldPoints() const;
    // The world points with their widths and colours, read by distance along the line.
    std::vector<detail::StripPoint> Strip() const;

    std::vector<Vector3> positions_;
    bool useWorldSpace_ = true;
    bool loop_ = false;
};

namespace detail {
// The ends of a curve made a straight line from `start` to `end` over 0..1.
AnimationCurve LinearWidth(float start, float end);
// A gradient blending from `start` to `end` (colour and alpha).
Gradient TwoColorGradient(Color start, Color end);
}  // namespace detail

}  // namespace engine

#pragma once
// The controller of the run-aid scene "TestLegacy": it shows the older screens one after
// another, `secondsPerScreen` each on unscaled time, so a headless run can photograph them.
// The first screen opens the option box over it (closed when the next screen comes), and the
// skill rows the scene names are set up from their own skill and weapon, as a ship's upgrade
// view would set them up.
#include <vector>

#include "core/base_scene.h"
#include "engine/object/object.h"
#include "frontend/legacy_upgrade.h"

class TestLegacyScene : public BaseScene {
    ENGINE_BEHAVIOUR(TestLegacyScene, BaseScene)
public:
    std::vector<engine::Ref<engine::GameObject>> screens;  // in showing order
    std::vector<engine::Ref<InfoItem>> rows;
    float secondsPerScreen = 2.0f;

    int shown() const { return shown_; }

    void Start() override;
    void Update() override;
    void OnPause() override {}
    void OnResume() override {}
    void OnPressEscape() override {}

    void VisitFields(engine::FieldVisitor& v) override {
        BaseScene::VisitFields(v);
        v("screens", screens);
        v("rows", rows);
        v("secondsPerScreen", secondsPerScreen);
    }

private:
    void Show(int index);

    int shown_ = -1;
    float elapsed_ = 0.0f;
};

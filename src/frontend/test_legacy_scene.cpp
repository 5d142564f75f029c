/*
 * Start sets up the rows and shows screen 0; Update then moves on one index each time the current
 * screen's time is up, and stays on the last.
 */
#include "frontend/test_legacy_scene.h"

#include "core/base_box.h"
#include "engine/time/time.h"
#include "frontend/option_box.h"

void TestLegacyScene::Start() {
    for (const auto& row : rows)
        if (row) row->SetupInfo(row->shipID, row->skill, row->weaponDatabase);
    Show(0);
}

void TestLegacyScene::Update() {
    BaseScene::Update();
    elapsed_ += engine::Time::unscaledDeltaTime();
    if (elapsed_ >= secondsPerScreen && shown_ + 1 < static_cast<int>(screens.size())) {
        elapsed_ = 0.0f;
        Show(shown_ + 1);
    }
}

void TestLegacyScene::Show(int index) {
    // Tested before shown_ changes, so the box is closed on leaving screen 0; the initial -1 skips
    // this.
    if (shown_ == 0 && OptionBox::instance && OptionBox::instance->activeSelf()) {
        if (BaseBox* top = BaseBox::currentBaseBox()) top->CloseCurrentBox();
    }
    shown_ = index;
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i]) screens[i]->SetActive(static_cast<int>(i) == index);
    if (index == 0) OptionBox::Setup();
}

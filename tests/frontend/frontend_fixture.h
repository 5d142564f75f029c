#pragma once
// The front end's tests: the shared engine fixture with an input system for the back key, a
// pinned clock (local time is UTC) and the front end's process statics set back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/context.h"
#include "core/game_utils.h"
#include "engine/base/base.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "frontend/home_scene.h"
#include "frontend/level_panel.h"
#include "frontend/select_item_box.h"
#include "support/engine_fixture.h"

namespace frontend_testing {

class FrontendFixture : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        SetNow(engine::DateTime(2026, 3, 10, 12, 0, 0));
        engine::TimeZoneInfo::SetLocal(engine::TimeZoneInfo::Utc());
        input = std::make_unique<engine::InputSystem>(engine());
        HomeScene::IsNewSession = true;
        Context::showPanel = BrackleEnum::Home;
        Context::CurrentSelectItem = SelectItemType::ItemType::None;
        LevelPanel::LevelSwitchMode = LevelPanel::LevelSwitchModeType::MANUAL;
        LevelPanel::LevelSwitchClickIndex = 0;
    }
    void TearDown() override {
        input.reset();
        EngineFixture::TearDown();
        engine::WallClock::Reset();
        engine::TimeZoneInfo::ResetLocal();
    }

    static void SetNow(engine::DateTime now) {
        const int64_t ticks = now.Ticks();
        engine::WallClock::SetSource([ticks] { return ticks; });
    }
    void Press(engine::KeyCode key) {
        engine::InputEvent e;
        e.kind = engine::InputEvent::Kind::KeyPress;
        e.key = key;
        input->Queue(e);
    }
    // Back, and one frame for it to be handled.
    void Back() {
        Press(engine::KeyCode::Escape);
        Step();
    }
    std::size_t Logged(std::string_view needle) const { return Lines(engine::LogLevel::Log, needle).size(); }
    std::size_t LoggedExactly(std::string_view line) const {
        const auto lines = Lines(engine::LogLevel::Log, line);
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    std::unique_ptr<engine::InputSystem> input;
};

}  // namespace frontend_testing

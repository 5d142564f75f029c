#pragma once
// Shared by the battle tests: the shipped "Level" scene on the fixture's manual clock, with
// the level map's choices (level, mode, difficulty, boosters) made before it loads.
#include <functional>
#include <string>

#include "app/app.h"
#include "battle/game_scene.h"
#include "battle/gameplay_controller.h"
#include "battle/input_manager.h"
#include "battle/player.h"
#include "core/context.h"
#include "core/game_utils.h"
#include "core/simple_pool.h"
#include "data/progress_store.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "support/engine_fixture.h"

namespace battle_testing {

class BattleFixture : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        GameUtils::currentLevel = 0;
        GameUtils::currentZone = 1;
        GameUtils::currentLevelName = "1-1";
        GameUtils::gameMode = GameplayGameMode::MISSION;
        Context::CurrentSelectItem = SelectItemType::ItemType::None;
        GameplayController::currentEnemiesZoneDB.reset();
    }

    // Loads "Level"; its objects have had their creation steps, Start comes with the next Step.
    void LoadBattle() {
        scriptEndsAtLoad_ = engine::Console::Count(engine::LogLevel::Log, " End all waves");
        ASSERT_NE(LoadScene("Level"), nullptr);
    }

    void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }

    GameplayController* battle() const { return GameplayController::Instance.get(); }
    PlayerContainer* player() const { return PlayerContainer::Instance.get(); }
    MainCharacterController* ship() const { return player()->GetCurrentMainCharacter(); }
    GameScene* hud() const { return GameScene::Instance.get(); }
    engine::GameObject* PlacedLevel() const {
        return engine::GameObject::Find("Level_" + GameUtils::currentLevelName + "(Clone)");
    }
    // The level template was placed: its copy is there, or its wave script already ran out
    // of waves and took the copy away.
    bool LevelPlaced() const {
        return PlacedLevel() != nullptr ||
               engine::Console::Count(engine::LogLevel::Log, " End all waves") > scriptEndsAtLoad_;
    }

private:
    std::size_t scriptEndsAtLoad_ = 0;
};

}  // namespace battle_testing

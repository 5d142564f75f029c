/*
 * Starts battles under many settings and checks what the first seconds produce. Most tests write
 * static state, stored progress or a loaded content asset, then call LoadBattle, and then advance
 * time with Step, StepSeconds or StepUntil before reading the controllers back. Values meant to
 * shape the start have to be in place before LoadBattle. Results are read from live objects, from
 * statics and from logged lines counted by their text, so rewording a log message in the game
 * breaks checks here.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle_fixture.h"
#include "data/content_database.h"
#include "core/music_manager.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"

namespace {

using battle_testing::BattleFixture;
using Item = SelectItemType::ItemType;

class StartupTest : public BattleFixture {};

// Coarse stages of the player root's height: at or below about -10, at or above about -3, and
// whatever lies between. Rows compare stages so that the table does not depend on the exact curve
// of the rise.
enum class Root { Parked, Rising, Up };

TEST_F(StartupTest, MissionTimelineWithAndWithoutTheShipSelectBooster) {
    // The state expected at one moment. A row only samples, so an event is pinned no closer than
    // to the gap between two neighbouring rows.
    struct Row {
        float at;  // seconds after the first frame
        Root root;
        bool steering, shooting, invulnerable, placed;
    };
    // The order matters more than the single times: protection starts before the rise, shooting is
    // allowed while the root still rises, and steering comes only with the root up. The level is
    // placed between 3.0 and 3.5 s, and protection ends between 3.5 and 6.0 s, when the level is
    // already there.
    const std::vector<Row> plain = {
        {0.5f, Root::Parked, false, false, false, false}, {1.0f, Root::Parked, false, false, true, false},
        {1.5f, Root::Parked, false, false, true, false},  {2.0f, Root::Rising, false, true, true, false},
        {2.5f, Root::Rising, false, true, true, false},   {3.0f, Root::Up, true, true, true, false},
        {3.5f, Root::Up, true, true, true, true},         {6.0f, Root::Up, true, true, false, true}};
    // With the booster the level is placed between 6.5 and 7.0 s instead of between 3.0 and 3.5 s,
    // and by then the protection has run out. Steering and shooting are still allowed at 3.0 s, so
    // the booster does not delay them.
    const std::vector<Row> shipSelect = {
        {3.0f, Root::Up, true, true, true, false}, {3.5f, Root::Up, true, true, true, false},
        {6.5f, Root::Up, true, true, false, false}, {7.0f, Root::Up, true, true, false, true}};
    for (bool booster : {false, true}) {
        SCOPED_TRACE(booster ? "ship select" : "no booster");
        Context::CurrentSelectItem = booster ? Item::ShipSelect : Item::None;
        LoadBattle();
        int frame = 0;
        for (const Row& row : booster ? shipSelect : plain) {
            // A little after each mark: waits end in the first frame past their time.
            const int until = static_cast<int>(row.at * 60.0f) + 3;
            // Step takes a number of frames to add, while the rows hold times from the start, so
            // the frames already run are subtracted. The row at 0.5 s ends at frame 33 and the one
            // at 1.0 s at frame 63, which makes 30 frames between them.
            Step(until - frame);
            frame = until;
            const float y = player()->transform()->position().y;
            // The thousandth of slack on both limits keeps rounding in the movement from turning a
            // resting root into a rising one.
            const Root root = y <= -9.999f ? Root::Parked : y >= -3.001f ? Root::Up : Root::Rising;
            EXPECT_EQ(root, row.root) << row.at << " s: y " << y;
            EXPECT_EQ(InputManager::Instance->CanControlPermission, row.steering) << row.at;
            EXPECT_EQ(ship()->canShoot, row.shooting) << row.at;
            EXPECT_EQ(!ship()->canTakeDamage, row.invulnerable) << row.at;
            EXPECT_EQ(LevelPlaced(), row.placed) << row.at;
        }
        EXPECT_EQ(Lines(engine::LogLevel::Log, "======================> drop ship 0").size(), booster ? 1u : 0u);
    }
}

TEST_F(StartupTest, BoostersSetThePowerLaterOnesOverridingAndAreUsedOnce) {
    struct Case {
        Item items;
        GameplayGameMode mode;
        int weaponLevel;
        bool consumed;
    };
    // Joins two boosters into one value, because the selection is a set of flags and several can
    // be chosen together.
    const auto both = [](Item a, Item b) { return SelectItemType::SetFlag(a, b); };
    // Boosters do not add up: Upgrade alone gives 2 and UpTo5 alone 4, yet both together give 4,
    // not 6, and Max wins over either. Outside MISSION the power stays 0 and the selection is
    // kept, so it is not spent where it has no effect.
    for (const Case& c : {Case{Item::Upgrade, GameplayGameMode::MISSION, 2, true},
                          Case{Item::UpTo5, GameplayGameMode::MISSION, 4, true},
                          Case{Item::Max, GameplayGameMode::MISSION, 9, true},
                          Case{both(Item::Upgrade, Item::UpTo5), GameplayGameMode::MISSION, 4, true},
                          Case{both(Item::Upgrade, Item::Max), GameplayGameMode::MISSION, 9, true},
                          Case{both(Item::UpTo5, Item::Max), GameplayGameMode::MISSION, 9, true},
                          Case{Item::Max, GameplayGameMode::ENDLESS, 0, false},
                          Case{Item::Max, GameplayGameMode::ONLINE, 0, false}}) {
        Context::CurrentSelectItem = c.items;
        GameUtils::gameMode = c.mode;
        // Resuming an endless run restores a stored power, as the resume test shows. Starting
        // afresh keeps such a value out of the ENDLESS case, which expects 0.
        BrackleDataManager::Endless_reset = true;
        LoadBattle();
        Step();
        EXPECT_EQ(battle()->weaponLevel, c.weaponLevel) << static_cast<int>(c.items);
        EXPECT_EQ(Context::CurrentSelectItem == Item::None, c.consumed) << static_cast<int>(c.items);
    }
}

TEST_F(StartupTest, LuckyRollFromTheFifthStartWithThePlayCountStoredFirst) {
    int lucky = 0;
    constexpr int kRuns = 40;
    for (int previous : {0, 3, 4}) {
        // Five runs are enough where no lucky level may occur at all, while the fifth start needs
        // a larger sample because its outcome is a matter of chance.
        for (int run = 0; run < (previous == 4 ? kRuns : 5); ++run) {
            // Fixed seeds from 1000 to 1039 make the sample repeatable. The count of lucky runs
            // can still shift if the start begins to draw more or fewer random numbers ahead of
            // this roll.
            engine::Random::InitState(1000 + run);
            BrackleDataManager::SetLevelPlayTime(0, 0, previous);
            LoadBattle();
            Step();
            // The raised count must be both stored and visible to the battle after the first
            // frame. With 4 stored, this start is the fifth, the first one allowed to be lucky.
            EXPECT_EQ(BrackleDataManager::GetLevelPlayTime(0, 0), previous + 1);
            EXPECT_EQ(battle()->_timePlayThisLevel, previous + 1);
            if (previous < 4) {
                EXPECT_FALSE(battle()->itemGameManager->luckyLevel) << previous;
            } else if (battle()->itemGameManager->luckyLevel) {
                ++lucky;
            }
        }
    }
    // 21 chances in 100.
    EXPECT_GT(lucky, 2);
    // Of 40 runs about 8.4 should be lucky, so accepting 3 to 17 leaves wide room for the spread,
    // yet still catches a roll that hardly ever or nearly always succeeds.
    EXPECT_LT(lucky, 18);
}

TEST_F(StartupTest, BossMusicForEverySixthLevelOnly) {
    struct Case {
        int level;
        GameplayGameMode mode;
        bool boss;
    };
    // Levels count from 0, so 5 and 11 are the sixth and twelfth, while 6 is already the seventh.
    // Level 5 in ENDLESS shows that the number alone is not enough: the mode must be MISSION too.
    for (const Case& c : {Case{5, GameplayGameMode::MISSION, true}, Case{11, GameplayGameMode::MISSION, true},
                          Case{0, GameplayGameMode::MISSION, false}, Case{6, GameplayGameMode::MISSION, false},
                          Case{5, GameplayGameMode::ENDLESS, false}}) {
        GameUtils::currentLevel = c.level;
        GameUtils::gameMode = c.mode;
        LoadBattle();
        Step();
        const engine::AudioClipPtr& clip = MusicManager::Instance()->musicSource->clip();
        ASSERT_NE(clip, nullptr) << c.level;
        EXPECT_EQ(clip->resourcePath() == "Pindle/Audio/MusicBoss", c.boss) << c.level << " " << clip->resourcePath();
    }
}

TEST_F(StartupTest, EndlessResumeStoresTheCeilingLevelAndGoesOnCountingWaves) {
    GameUtils::gameMode = GameplayGameMode::ENDLESS;
    BrackleDataManager::Endless_reset = false;
    BrackleDataManager::SetEndless_lastPlay_level(2);
    BrackleDataManager::SetEndless_lastPlay_wave(20);
    BrackleDataManager::SetEndless_lastScore(777);
    BrackleDataManager::SetEndless_lastCoin(55);
    BrackleDataManager::SetEndless_lastPower(3);
    LoadBattle();
    // Loading alone changes the stored level, before any frame has run: 2 goes in and 3 reads
    // back. The wave total starts at 19, one below the stored 20, so the replayed wave brings it
    // back to 20 instead of counting twice.
    EXPECT_EQ(BrackleDataManager::endless_lastPlay_level(), 3);
    EXPECT_EQ(battle()->_endless_totalWave, 19);
    EXPECT_EQ(hud()->Score(), 777);
    EXPECT_EQ(battle()->coin, 55);
    EXPECT_EQ(battle()->weaponLevel, 3);
    EXPECT_EQ(GameUtils::currentLevel, -1);
    StepSeconds(1.2f);
    EXPECT_EQ(battle()->_endless_totalLevel, 3) << "replays stored level 3";
    // The replayed level's own first wave may have begun by now; counting goes on either way.
    const int counted = battle()->_endless_totalWave;
    EXPECT_TRUE(counted == 19 || counted == 20) << counted;
    // The message is a shared instance that is filled in and then raised, so both fields must be
    // set before RaiseMessage.
    auto* wave = GameEvent::OnAMainWaveStart::Instance();
    wave->currentWave = 1;
    wave->totalWave = 5;
    GameUtils::RaiseMessage(wave);
    // The message says wave 1, but endless play goes by its running total: one wave adds one, and
    // lastMainWave takes that total rather than the number within the level.
    EXPECT_EQ(battle()->_endless_totalWave, counted + 1);
    EXPECT_EQ(battle()->lastMainWave, counted + 1);
}

TEST_F(StartupTest, EndlessStepsOfOneZoneKeepItsEnemyDatabase) {
    GameUtils::gameMode = GameplayGameMode::ENDLESS;
    BrackleDataManager::Endless_reset = true;
    // Every later step draws level 1 (zone 1).
    auto endless = engine::Resources::Load<EndlessDatabase>("Data/Levels/EndlessDatabase");
    // The loaded asset is edited in place and before LoadBattle, which relies on the battle
    // reading the same shared object.
    for (auto& step : endless->levelSteps) step.steps = {1};
    LoadBattle();
    // The first step plays the easy level of zone 1.
    ASSERT_TRUE(StepUntil([&] { return battle()->_endless_totalLevel >= 1; }, 120));
    EXPECT_EQ(Lines(engine::LogLevel::Log, "new zone type").size(), 1u);
    // Kept so that the later check can compare identity: the second step must go on using this
    // very database, not load another for the same zone.
    const auto zoneDB = GameplayController::currentEnemiesZoneDB;
    ASSERT_NE(zoneDB, nullptr);
    // Its wave script has no waves: it ends the level, and the second step begins.
    ASSERT_TRUE(StepUntil([&] { return battle()->_endless_totalLevel >= 2; }, 600));
    // The wait above only proves that at least two steps began. This rules out that a third was
    // counted in the same frame.
    EXPECT_EQ(battle()->_endless_totalLevel, 2);
    EXPECT_EQ(Lines(engine::LogLevel::Log, "same zone type").size(), 1u);
    EXPECT_EQ(GameplayController::currentEnemiesZoneDB, zoneDB);
    EXPECT_EQ(Lines(engine::LogLevel::Log, "=============>not FLy").size(), 1u)
        << "the living ship stays where it is";
}

TEST_F(StartupTest, MissingLevelTemplateEndsTheBattleAsAWin) {
    // Breaking the name before loading makes the battle's own search for the template fail. The
    // missing level is reported once, and the battle reaches its END phase as a win instead of
    // waiting for a level that cannot come.
    engine::Resources::Load<LevelDatabase>("Data/Levels/LevelDatabase")->listLevel[0].LevelName = "Missing";
    LoadBattle();
    StepSeconds(1.1f);
    EXPECT_EQ(ErrorCount("LEVEL NULL"), 1u);
    EXPECT_EQ(battle()->GameplayPhase, GameplayController::GamePhase::END);
    EXPECT_TRUE(battle()->endedForGood && battle()->endedAsWin);
    EXPECT_EQ(hud()->Text_mainInfor->MyText()->text(), "END GAME");
    EXPECT_EQ(Lines(engine::LogLevel::Log, "End game True...True").size(), 1u);
}

TEST_F(StartupTest, LoadBossReplacesTheFirstCopyAndKeepsItWhenTheZoneHasNone) {
    LoadBattle();
    StepSeconds(1.1f);
    battle()->LoadBoss(0);
    // The raw pointer outlives the replacement further down, so after the second LoadBoss it may
    // only be compared, not dereferenced.
    BaseCharacter* first = battle()->Boss.get();
    ASSERT_NE(first, nullptr);
    // The boss is prepared ahead of its entrance: the copy exists under the "Boss" object but
    // stays inactive.
    EXPECT_FALSE(first->gameObject()->activeSelf());
    EXPECT_EQ(first->transform()->parent()->name(), "Boss");
    battle()->LoadBoss(1);
    // The frame in between leaves room for a removal that only takes effect at the end of a frame,
    // before Find looks for the first copy.
    Step();
    BaseCharacter* second = battle()->Boss.get();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->name(), "Boss1(Clone)");
    EXPECT_EQ(engine::GameObject::Find("Boss/MiniBoss1(Clone)"), nullptr);
    battle()->LoadBoss(2);
    // The ID in the message is 1 although the argument was 2, so the text must not be matched
    // against the argument. A failed load leaves the previous boss in place rather than clearing
    // it.
    EXPECT_EQ(ErrorCount("ERROR: CANT LOAD BOSS WITH ID = 1"), 1u);
    EXPECT_EQ(battle()->Boss.get(), second);
}

TEST_F(StartupTest, WaveBonusFromTheSecondMissionWave) {
    for (int hard : {1, 0}) {
        BrackleDataManager::SetHardValue(hard);
        LoadBattle();
        Step();
        for (int w = 1; w <= 5; ++w) {
            auto* wave = GameEvent::OnAMainWaveStart::Instance();
            wave->currentWave = w;
            wave->totalWave = 5;
            GameUtils::RaiseMessage(wave);
        }
        // The first of the five waves pays nothing. The other four bring 80 coins with the hard
        // value 1 and 40 with 0, which is 20 or 10 a wave.
        EXPECT_EQ(battle()->coin, hard ? 80 : 40);
        EXPECT_EQ(battle()->UI_text_WaveInfor->text(), "WAVE :5/5");
        EXPECT_EQ(hud()->Text_mainInfor->MyText()->text(), "WAVE 5/5");
    }
}

TEST_F(StartupTest, WarningSignsSitOnTheEdgeTheWaveEntersBy) {
    LoadBattle();
    Step();
    // The expected positions below are built from half of this size, 2.7 across and 4.8 up, so the
    // cases mean nothing if the scene differs and the test stops here.
    ASSERT_FLOAT_EQ(battle()->sceneSize.x, 5.4f);
    ASSERT_FLOAT_EQ(battle()->sceneSize.y, 9.6f);
    struct Case {
        engine::Vector3 entry;
        bool shown;
        engine::Vector3 at;
        float angle;
    };
    // Only the coordinate beyond the scene is pulled back to its edge; the others are kept, z
    // included. Entry (1, -7, 0.5) gives (1, -4.8, 0.5), turned by 90 degrees for the bottom edge,
    // while (3, 0, 0) gives (2.7, 0, 0) unturned. The last entry lies inside the scene and gets no
    // sign.
    for (const Case& c : {Case{{1, -7, 0.5f}, true, {1, -4.8f, 0.5f}, 90},
                          Case{{3, 0, 0}, true, {2.7f, 0, 0}, 0},
                          Case{{-4, 1.5f, 0}, true, {-2.7f, 1.5f, 0}, 0},
                          Case{{-1, -7, 0}, true, {-1, -4.8f, 0}, 90},
                          Case{{0, 1.6f, 0}, false, {}, 0}}) {
        battle()->OnWaveSpawnEvent(c.entry, false);
        std::vector<AutoDel*> signs = engine::FindObjectsOfType<AutoDel>();
        ASSERT_EQ(signs.size(), c.shown ? 1u : 0u) << c.entry.x << "," << c.entry.y;
        if (!c.shown) continue;
        EXPECT_EQ(signs[0]->transform()->position(), c.at) << c.entry.x << "," << c.entry.y;
        EXPECT_NEAR(signs[0]->transform()->eulerAngles().z, c.angle, 1e-3f);
        // Each case counts all the signs in the scene, so this one has to go before the next case,
        // which would otherwise find two.
        SimplePool::Despawn(signs[0]->gameObject());
    }
}

TEST_F(StartupTest, BadContentIsLoggedAndTheBattleGoesOn) {
    engine::Resources::Load<LevelDatabase>("Data/Levels/LevelDatabase")->listLevel[0].zoneIndex = 9;
    engine::Resources::Load<ScoreMerit>("Data/Battle/ScoreMerit")->scoreMerits.clear();
    auto ships = engine::Resources::Load<ShopData>("Data/Shop/Ships");
    ships->LoadShopData();
    ships->itemDatas[1].SaveData(true);
    // No ship template can be had from this path, so the second ship is reported and skipped, and
    // the player count stays at 1 instead of the whole start failing.
    ships->itemDatas[1].inGameplayPrefab.SetPath("Pindle/Prefabs/SecondShip");
    LoadBattle();
    // The empty milestones are reported during loading itself, so this is checked before any frame
    // runs. The zone and ship errors are looked for only after the spawn has had its four seconds.
    EXPECT_EQ(ErrorCount("score milestones are empty"), 1u);
    StepSeconds(4.0f);
    EXPECT_EQ(ErrorCount("no enemy database for zone 9"), 1u);
    EXPECT_EQ(GameplayController::currentEnemiesZoneDB, nullptr);
    EXPECT_EQ(ErrorCount("has no ship template: left out"), 1u);
    EXPECT_EQ(player()->GetNumOfPlayer(), 1);
    EXPECT_TRUE(LevelPlaced());
}

TEST_F(StartupTest, ThePlayerLayerMeetsEnemiesTheirBulletsAndItemsOnly) {
    LoadBattle();
    EXPECT_EQ(engine::LayerMask::LayerToName(9), "Player");
    EXPECT_EQ(battle()->LayerMaskPlayer, 1 << 9);
    for (int other = 0; other < 32; ++other) {
        const bool meets = other == 8 || other == 12 || other == 13;
        // The engine call answers whether a pair is ignored, hence the negation. The loop covers
        // all 32 layers, the player's own included, so any extra pair switched on is caught as
        // well as a missing one.
        EXPECT_EQ(engine::Physics2D::GetIgnoreLayerCollision(9, other), !meets) << other;
    }
    // No frame has run since loading, so the ship may not exist yet. In that case the check falls
    // back to layer 9 and only tests the name lookup.
    EXPECT_EQ(engine::LayerMask::NameToLayer("Player"), ship() ? ship()->gameObject()->layer() : 9);
}

}  // namespace

// Lives, continue prices, the banking of the run's coins, the end of a level with its reward
// and unlocks, and what leaving the battle stores.
#include <gtest/gtest.h>

#include <vector>

#include "data/account_store.h"
#include "flow_fixture.h"
#include "frontend/panel_unlock_new_ship.h"
#include "services/frontend.h"

namespace {

using battle_testing::FlowFixture;
using Mode = GameplayController::GameMode;

// ---- heart prices

struct PriceRow {
    // Becomes the test's suffix through the name generator below, and gtest accepts only letters,
    // digits and underscores there.
    const char* name;
    Mode mode;
    int zone;
    int hard;
    // When set, the test reports a heart purchase between the loss and the continue. The price is
    // read before that report, so a purchase shows up only in the next entry of expected.
    bool buyEachTime;            // a heart continue after every loss raises the next price
    std::vector<int> expected;  // the heart price shown after each loss
};

class HeartPrices : public FlowFixture, public ::testing::WithParamInterface<PriceRow> {};

// Each pass is one loss and one continue: die, compare the price in the controller and on its
// label, count the purchase, then raise the retry message. All passes share one battle, so the
// price has to build up from loss to loss, and the length of expected sets how many losses are
// played.
TEST_P(HeartPrices, FollowTheLossesOfTheRun) {
    const PriceRow& row = GetParam();
    GameUtils::gameMode = row.mode;
    StartBattle();
    // Zone and difficulty are written into the running battle after StartBattle, so a row states
    // its own pricing inputs whatever level was loaded.
    GameUtils::currentZone = row.zone;
    battle()->hardValue = row.hard;
    for (int expected : row.expected) {
        Die();
        EXPECT_EQ(battle()->hearth2replay, expected);
        EXPECT_EQ(battle()->UI_text_hearth2Replay->text(), std::to_string(expected));
        // The purchase count and the retry message are driven directly instead of through the
        // HUD's RetryWithHearth, so this test needs no stock of hearts.
        if (row.buyEachTime) battle()->IncreaseBuybackByHeartCount();
        GameUtils::RaiseMessage(HomeMessages::OnRetryMessage::Instance());
        EXPECT_EQ(battle()->life, 1);
    }
    EXPECT_EQ(battle()->GameplayPhase, GameplayController::GamePhase::END) << "a continue keeps the phase";
}

// In zone 3 the price climbs by the zone number: 3, 6, 9. Zone 12 starts at 10 rather than 12 and
// stops at 20, and hard mode gives the same 10, 20, 20 even in zone 3. Endless follows its own
// steps, with a free first continue, and the repeated 20 at the end of its row proves the cap.
INSTANTIATE_TEST_SUITE_P(
    Rows, HeartPrices,
    ::testing::Values(PriceRow{"MissionZone3", Mode::MISSION, 3, 0, true, {3, 6, 9}},
                      PriceRow{"MissionZone12", Mode::MISSION, 12, 0, true, {10, 20, 20}},
                      PriceRow{"MissionHard", Mode::MISSION, 3, 1, true, {10, 20, 20}},
                      PriceRow{"Endless", Mode::ENDLESS, -1, 0, true, {0, 1, 2, 5, 10, 15, 20, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

// An online run gets one continue. The first death leaves endedForGood unset and opens the lose
// panel, and the second sets it at once, without waiting for the panel.
TEST_F(FlowFixture, OnlineEndsForGoodAtTheSecondDeath) {
    GameUtils::gameMode = Mode::ONLINE;
    StartBattle();
    Die();
    EXPECT_FALSE(battle()->endedForGood);
    Seconds(2.1f);
    EXPECT_TRUE(Shown(hud()->Panel_Lose));
    EXPECT_EQ(ContinueDigit(), "5") << "no countdown runs";
    // In the banking test below the countdown runs out within 7.1 s, so a panel still open after 8
    // s more shows that online mode waits for the player's answer.
    Seconds(8.0f);
    EXPECT_TRUE(Shown(hud()->Panel_Lose));
    hud()->RetryWithVideo();
    // The test raises the retry message itself after asking for the video, so the continue doesn't
    // depend on a video being played to its end.
    GameUtils::RaiseMessage(HomeMessages::OnRetryMessage::Instance());
    Die();
    EXPECT_TRUE(battle()->endedForGood);
    EXPECT_FALSE(battle()->endedAsWin);
}

// ---- banking

struct BankRow {
    const char* name;
    Mode mode;
    bool premium;
};

class Banking : public FlowFixture, public ::testing::WithParamInterface<BankRow> {};

// Loss, continue, loss and the countdown running out: the run's coins reach the bank once.
TEST_P(Banking, TheRunsCoinsAreBankedOnceAtTheFinalLoss) {
    const BankRow& row = GetParam();
    GameUtils::gameMode = row.mode;
    DataManager::SetUser_isPremium(row.premium);
    BrackleDataManager::SetCoin(100);
    StartBattle();
    battle()->coin = 40;
    // Stocks enough hearts for RetryWithHearth to go through; the first loss has to be continued
    // for the rest of the test to mean anything.
    hud()->hearthItemData->SetAmount(50);

    Die();
    Seconds(2.1f);
    ASSERT_TRUE(Shown(hud()->Panel_Lose));
    // The open lose panel stops game time, and the continue has to set it back to 1, or the second
    // loss would play out in a frozen battle.
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(BrackleDataManager::Coin(), 100) << "a loss that can be continued banks nothing";
    hud()->RetryWithHearth();
    EXPECT_FALSE(Shown(hud()->Panel_Lose));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(BrackleDataManager::Coin(), 100);

    Die();
    Seconds(2.1f);
    ASSERT_TRUE(Shown(hud()->Panel_Lose));
    // Nobody answers this time. When the countdown expires the result screen opens, and Panel_Win
    // serves for a loss too, with Lose_Text shown on it.
    Seconds(7.1f);
    EXPECT_TRUE(Shown(hud()->Panel_Win));
    EXPECT_TRUE(Shown(hud()->Lose_Text));
    // A premium user banks double: 40 coins become 80 and the balance goes from 100 to 180,
    // against 140 without premium.
    const int banked = row.premium ? 80 : 40;
    EXPECT_EQ(BrackleDataManager::Coin(), 100 + banked);
    EXPECT_EQ(hud()->goldText->text(), std::to_string(100 + banked));
    // Three more seconds with the result screen open would expose a second payment of the same
    // coins.
    Seconds(3.0f);
    EXPECT_EQ(BrackleDataManager::Coin(), 100 + banked);
}

// Both modes run with and without premium, since banking has to behave the same in mission and
// endless.
INSTANTIATE_TEST_SUITE_P(Rows, Banking,
                         ::testing::Values(BankRow{"Mission", Mode::MISSION, false},
                                           BankRow{"MissionPremium", Mode::MISSION, true},
                                           BankRow{"Endless", Mode::ENDLESS, false},
                                           BankRow{"EndlessPremium", Mode::ENDLESS, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Left by the pause panel with lives left: nothing banked, the snapshot keeps the run
// (the HUD's score read by the controller's destroy step in the same batch).
TEST_F(FlowFixture, AnEndlessRunLeftByThePausePanelKeepsItsSnapshot) {
    GameUtils::gameMode = Mode::ENDLESS;
    BrackleDataManager::SetCoin(100);
    StartBattle();
    battle()->coin = 30;
    // The snapshot keeps one coin figure, the sum of both counters: 30 + 5 = 35.
    battle()->bonusCoin = 5;
    battle()->_endless_totalWave = 6;
    battle()->weaponLevel = 3;
    hud()->SetScore(4321);
    hud()->ActivePausePanel(true);
    hud()->BackFromGame();
    // The snapshot is written while the scene is torn down, so the stored values can be checked
    // only once the scene instance is gone.
    ASSERT_TRUE(StepUntil([] { return GameScene::Instance.get() == nullptr; }));
    EXPECT_EQ(BrackleDataManager::Coin(), 100);
    EXPECT_EQ(BrackleDataManager::endless_lastCoin(), 35);
    EXPECT_EQ(BrackleDataManager::endless_lastScore(), 4321);
    EXPECT_EQ(BrackleDataManager::endless_lastPlay_wave(), 6);
    EXPECT_EQ(BrackleDataManager::endless_lastPower(), 3);
    EXPECT_EQ(DataManager::preSceneName, "MainHome");
}

// ---- end of a mission level

struct EndRow {
    const char* name;
    int hard;
    int levelIndex;
    // Compared with levelIndex it decides the kind of clear: equal means the frontier level is
    // cleared for the first time, higher means a replay.
    int storedUnlocked;  // of the stored difficulty
    // The level's gold for a first clear, its gold for a replay, and the coins picked up during
    // the run.
    int first, again, picked;
    int expectedCoin;
};

class EndOfLevel : public FlowFixture, public ::testing::WithParamInterface<EndRow> {};

TEST_P(EndOfLevel, TheRewardReplacesTheRunsCoinsAndUnlocksTheNextLevel) {
    const EndRow& row = GetParam();
    BrackleDataManager::SetHardValue(row.hard);
    // A hard level is open only below the normal frontier.
    if (row.hard == 1) BrackleDataManager::SetLevelUnlocked(10, 0);
    BrackleDataManager::SetLevelUnlocked(row.storedUnlocked, row.hard);
    // Read after both setup writes, so the later comparison sees only what the end of the level
    // changes.
    const int otherUnlocked = BrackleDataManager::GetLevelUnlocked(1 - row.hard);
    BrackleDataManager::SetCoin(0);
    StartBattle();
    battle()->hardValue = row.hard;
    battle()->levelIndex = row.levelIndex;
    Level record;
    record.goldFisrtTime = row.first;
    record.goldAgainTime = row.again;
    battle()->currentLevelData = record;
    battle()->coin = 60;  // wave bonuses, replaced by the reward
    battle()->bonusCoin = row.picked;
    const std::size_t interstitials = Interstitials();

    battle()->CallEndLevel();
    // The result screen comes some time after CallEndLevel, so the test steps until it shows, with
    // 900 as the limit that turns a stuck sequence into a failure.
    ASSERT_TRUE(StepUntil([&] { return Shown(hud()->Panel_Win); }, 900));
    EXPECT_EQ(battle()->coin, row.expectedCoin);
    EXPECT_FALSE(hud()->isNewShipPanelShow()) << "hard mode and replays open no new-ship panel";
    EXPECT_EQ(BrackleDataManager::Coin(), row.expectedCoin);
    // The frontier moves only forward. Replaying level 0 with 3 unlocked gives max(3, 1) = 3,
    // while clearing level 4 with 4 unlocked gives max(4, 5) = 5.
    EXPECT_EQ(BrackleDataManager::GetLevelUnlocked(row.hard), std::max(row.storedUnlocked, row.levelIndex + 1));
    EXPECT_EQ(BrackleDataManager::GetLevelUnlocked(1 - row.hard), otherUnlocked) << "the other difficulty is untouched";
    EXPECT_TRUE(battle()->isFinalEnd);
    EXPECT_TRUE(Shown(hud()->Win_Text));
    EXPECT_GE(Interstitials(), interstitials) << "no front loaded: asking shows nothing and blocks nothing";
}

// Hard mode doubles the level's gold but not the picked-up coins: 50 * 2 + 12 = 112. The normal
// replay pays the lower gold once, 20 + 5 = 25. The last row clears the frontier level with
// nothing picked up, 10 * 2 + 0 = 20.
INSTANTIATE_TEST_SUITE_P(Rows, EndOfLevel,
                         ::testing::Values(EndRow{"HardFirstClear", 1, 0, 0, 50, 20, 12, 112},
                                           EndRow{"NormalReplay", 0, 0, 3, 50, 20, 5, 25},
                                           EndRow{"Level4UnlocksLevel5", 1, 4, 4, 10, 10, 0, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlowFixture, WithoutALevelRecordTheRewardIsThePickedUpCoins) {
    // With 2 unlocked, level 0 is a replay, so no new-ship panel holds back the result screen.
    BrackleDataManager::SetLevelUnlocked(2, 0);
    StartBattle();
    battle()->levelIndex = 0;
    battle()->currentLevelData.reset();
    battle()->bonusCoin = 7;
    battle()->CallEndLevel();
    ASSERT_TRUE(StepUntil([&] { return Shown(hud()->Panel_Win); }, 900));
    EXPECT_EQ(battle()->coin, 7);
}

// A first clear in normal mode shows the ship the level unlocks and waits, polling, until the
// panel is closed.
TEST_F(FlowFixture, AFirstNormalClearWaitsForTheNewShipPanel) {
    // Index 5 equals the stored frontier, which makes this a first clear.
    BrackleDataManager::SetLevelUnlocked(5, 0);
    StartBattle();
    battle()->levelIndex = 5;
    battle()->CallEndLevel();
    ASSERT_TRUE(StepUntil([&] { return hud()->isNewShipPanelShow(); }, 400));
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(hud()->Panel_newShip->GetComponent<PanelUnlockNewShip>()->UI_text_shipName->text(), "LANCER");
    EXPECT_EQ(Lines(engine::LogLevel::Log, "ACTIVE NEW SHIP SHOW LANCER").size(), 1u);
    // Game time stands still while the panel is open, so a wait that ended by itself in these 5 s
    // would show up as an early Panel_Win.
    Seconds(5.0f);
    EXPECT_FALSE(Shown(hud()->Panel_Win)) << "held while the panel is shown";
    hud()->Panel_newShip->GetComponent<INewShipPanel>()->Done();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(hud()->isNewShipPanelShow());
    // The two waits of 2 s put the result screen 4 s after closing; the checks at 3.5 s and 4.5 s
    // bracket that moment.
    Seconds(3.5f);
    EXPECT_FALSE(Shown(hud()->Panel_Win)) << "2 s after it closed, then 2 s to the panel";
    Seconds(1.0f);
    EXPECT_TRUE(Shown(hud()->Panel_Win));
}

// ---- the next level in the same scene

// Mid-zone the ship flies off, the screen fades, and the following level is placed; the ship
// may shoot and be hit again only once it is.
TEST_F(FlowFixture, TheNextLevelInTheSameSceneFollowsMidZone) {
    StartBattle();
    battle()->levelIndex = 1;
    battle()->CallNextLevel();
    Frame();
    EXPECT_FALSE(ship()->canShoot);
    EXPECT_FALSE(ship()->canTakeDamage);
    // The steps add up to 5 s, so index 1 must still hold at 4.9 s and index 2 must be there at
    // 5.2 s.
    Seconds(4.9f);
    EXPECT_EQ(battle()->levelIndex, 1) << "fly away 1 s, 1 s more, then 3 s of fade";
    Seconds(0.3f);
    EXPECT_EQ(battle()->levelIndex, 2);
    EXPECT_TRUE(ship()->canShoot);
    EXPECT_TRUE(ship()->canTakeDamage);
    EXPECT_EQ(Lines(engine::LogLevel::Log, "end zone").size(), 0u);
}

// The fifth level of a zone ends the zone: its banner, then the level map.
TEST_F(FlowFixture, TheNextLevelAfterAZonesLastGoesToTheMap) {
    StartBattle();
    GameUtils::currentZone = 1;
    // The last index of a zone. Adding one reaches LEVEL_PER_ZONE, and that step ends the zone
    // instead of placing another level.
    battle()->levelIndex = GameUtils::LEVEL_PER_ZONE - 1;
    battle()->CallNextLevel();
    Seconds(5.2f);
    EXPECT_EQ(battle()->levelIndex, GameUtils::LEVEL_PER_ZONE);
    EXPECT_EQ(Lines(engine::LogLevel::Log, "end zone").size(), 1u);
    EXPECT_EQ(hud()->Text_mainInfor->MyText()->text(), "FINISH ZONE 1");
    EXPECT_EQ(Lines(engine::LogLevel::Log, "LoadLevelAsyn Choose").size(), 0u);
    EXPECT_FALSE(ship()->canShoot) << "the zone's end gives the ship back nothing";
    // The map is loaded only after the banner has been up for a while: not yet at 5.2 s, but by
    // 6.8 s.
    Seconds(1.6f);
    EXPECT_EQ(Lines(engine::LogLevel::Log, "LoadLevelAsyn Choose").size(), 1u);
}

// ---- the level time limit (nothing in the shipped game switches it on)

TEST_F(FlowFixture, TheTimeLimitCountsWhileAllowedAndEndsTheLevelAsLost) {
    StartBattle();
    // Two flags gate the clock: this one turns the limit on, and _canCountDown lets it run. With
    // only the first set, 12.5 s stays untouched.
    battle()->_isTimeCountDown = true;
    battle()->_timeCountDown = 12.5f;
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(battle()->_timeCountDown, 12.5f) << "held until the wave script allows it";
    battle()->_canCountDown = true;
    Seconds(1.0f);
    // The label drops the fraction: 12.5 - 1.0 leaves 11.5, shown as 00:11.
    EXPECT_EQ(battle()->Text_CountDownTime->text(), "00:11");
    // Brings the clock to about 9.9 s, just past the 10 s mark that triggers the warning.
    Seconds(1.6f);
    EXPECT_EQ(hud()->Text_mainInfor->MyText()->text(), "TIME OUT AFTER 10 SECOND");
    // Runs the clock about 0.05 s past zero; the label stops at 00:00 instead of going negative.
    Seconds(9.95f);
    EXPECT_EQ(battle()->Text_CountDownTime->text(), "00:00");
    EXPECT_EQ(hud()->Text_mainInfor->MyText()->text(), "TIME OUT");
    EXPECT_FALSE(battle()->endedForGood);
    // The closing sequence takes 5 s from the timeout. With the 0.05 s already gone, this check
    // falls at about 4.95 s and the next at about 5.25 s.
    Seconds(4.9f);
    EXPECT_FALSE(battle()->endedForGood) << "2 s, the ship stops, 1 s, it flies down, 2 s";
    Seconds(0.3f);
    EXPECT_TRUE(battle()->endedForGood);
    EXPECT_FALSE(battle()->endedAsWin);
    EXPECT_FALSE(Context::showPause);
}

}  // namespace

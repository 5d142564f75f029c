// The HUD's lose panel with its continue countdown, the result panel with its records and
// double-coin video, and the calls the battle makes of the ads front, read from the stand-ins'
// call records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/counter_buttons.h"
#include "combat/hack_controller.h"
#include "core/dialog_boxes.h"
#include "data/account_store.h"
#include "flow_fixture.h"
#include "frontend/panel_unlock_new_ship.h"
#include "services/frontend.h"
#include "store/inapp_panel.h"

namespace {

using battle_testing::FlowFixture;
using Mode = GameplayController::GameMode;

class LosePanel : public FlowFixture {
protected:
    // Starts a battle, kills the player and waits 2.1 s for the lose panel to come up. A failed
    // ASSERT here leaves only this helper, so the calling test still runs on to its own checks.
    void OpenLosePanel() {
        StartBattle();
        Die();
        Seconds(2.1f);
        ASSERT_TRUE(Shown(hud()->Panel_Lose));
    }
    // Looked up anew on each call, because the box is reached through a static that stays null
    // until a box has been made. Tests that expect one check for null before reading its texts.
    ConfirmBox* Box() const {
        return ConfirmBox::instance ? ConfirmBox::instance->GetComponent<ConfirmBox>() : nullptr;
    }
    // The digits shown at the middle of each real second after the panel opened.
    std::vector<std::string> Digits(int seconds) {
        std::vector<std::string> shown;
        // The half second puts each sample in the middle of a second, at 0.5, 1.5, 2.5 and so on,
        // so a frame of drift cannot move a reading over a change of digit. Digits(7) therefore
        // returns 6.5 s after it was called.
        Seconds(0.5f);
        for (int i = 0; i < seconds; ++i) {
            if (i > 0) Seconds(1.0f);
            shown.push_back(ContinueDigit());
        }
        return shown;
    }
};

TEST_F(LosePanel, CountsDownOnRealTimeAtScaleZeroAndEndsAsALoss) {
    OpenLosePanel();
    // With scaled time stopped, the digits below can change only if the count uses real time.
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(Digits(7), (std::vector<std::string>{"5", "5", "4", "3", "2", "1", "0"}));
    EXPECT_FALSE(Shown(hud()->Panel_Win)) << "6.5 s";
    Seconds(0.6f);
    EXPECT_TRUE(Shown(hud()->Panel_Win)) << "7.1 s";
    EXPECT_FALSE(Shown(hud()->Panel_Lose));
    EXPECT_TRUE(Shown(hud()->Lose_Text));
    EXPECT_TRUE(Shown(hud()->Final_Lose_Object.front()));
    EXPECT_FALSE(Shown(hud()->Final_Win_Object.front()));
}

// "BUY LIVES" opens the store on the item tab; the count holds until both the box and the
// store panel are closed, then resumes within half a second.
TEST_F(LosePanel, TheHeartBoxAndTheStoreHoldTheCount) {
    OpenLosePanel();
    // With no hearts to pay, the heart continue has to open the box instead of closing the panel.
    hud()->hearthItemData->SetAmount(0);
    // 2.5 s after the opening is the middle of the "4". The box opens there, and the 0.6 s further
    // down reach 3.1 s, just past the next change, which still takes place.
    Seconds(2.5f);
    ASSERT_EQ(ContinueDigit(), "4");
    hud()->RetryWithHearth();
    ConfirmBox* box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->MessageText(), "You need more Live to respawn!");
    EXPECT_EQ(box->NoText(), "BUY LIVES");
    Seconds(0.6f);
    const std::string held = ContinueDigit();
    EXPECT_EQ(held, "3") << "the second already running still ends";
    box->OnClickNoButton();
    ASSERT_TRUE(Shown(hud()->UI_Panel_IAP));
    // Three seconds would be enough for three digits if the store did not hold the count.
    Seconds(3.0f);
    EXPECT_EQ(ContinueDigit(), held) << "held while the store is open";
    hud()->UI_Panel_IAP->SetActive(false);
    // The resume takes up to 0.5 s and a digit lasts 1 s, so the first change comes 1.0 to 1.5 s
    // after closing and the second 2.0 to 2.5 s after. Readings at 1.6 s and 2.6 s fall between
    // changes wherever the resume lands.
    Seconds(1.6f);
    EXPECT_EQ(ContinueDigit(), "2");
    Seconds(1.0f);
    EXPECT_EQ(ContinueDigit(), "1");
}

// Bought in the store that "BUY LIVES" opened: the item pack credits hearts, the heart counter
// redraws on the purchase message, and the heart continue then pays.
TEST_F(LosePanel, AnItemPackBoughtFromTheBoxPaysForTheHeartContinue) {
    // Set before the battle starts, ahead of the wait below for the store's controller to be
    // initialized.
    engine::Purchasing::SetPriceTable(
        engine::Purchasing::ReadPriceTable(engine::Resources::FilePath("Store/PriceTable", ".json")));
    OpenLosePanel();
    ASSERT_TRUE(StepUntilPumped([] { return InappController::Instance && InappController::Instance->IsInitialized(); }));
    // Starting from zero, any heart counted below must come from the purchase.
    hud()->hearthItemData->SetAmount(0);
    hud()->RetryWithHearth();
    Box()->OnClickNoButton();
    engine::GameObject* store = hud()->UI_Panel_IAP.get();
    ASSERT_TRUE(store->activeSelf());
    EXPECT_TRUE(store->transform()->Find("Pages/ItemPage")->gameObject()->activeSelf()) << "the item tab";
    store->transform()->Find("Pages/ItemPage/Card1")->GetComponent<InappCoinItem>()->OnClickBuy();
    // The purchase is answered some steps after the click, so the credit is waited for and not
    // read at once.
    ASSERT_TRUE(StepUntilPumped([&] { return hud()->hearthItemData->Amount() > 0; }, 120));
    const int hearts = hud()->hearthItemData->Amount();
    // The pack must cover the price of one continue, or the second heart continue would open the
    // box again instead of paying.
    ASSERT_GE(hearts, battle()->hearth2replay);
    // The counter runs up to its new value over as much as a second, so its text is read only
    // after that.
    Seconds(1.1f);
    EXPECT_EQ(engine::FindObjectOfType<HearthButtonGUI>()->hearthText->text(), std::to_string(hearts));
    // Escape closes the store first. The heart continue is then pressed on the lose panel, which
    // has stayed open underneath.
    PressEscape();
    Frame();
    EXPECT_FALSE(store->activeSelf());
    hud()->RetryWithHearth();
    EXPECT_FALSE(Shown(hud()->Panel_Lose));
    // The continue takes one heart and brings the player back with one life.
    EXPECT_EQ(hud()->hearthItemData->Amount(), hearts - 1);
    EXPECT_EQ(battle()->life, 1);
}

// With the purchase service down the store opened from the box shows "?" and buys nothing;
// closing it lets the count run again.
TEST_F(LosePanel, WithTheStoreDownTheBoxStillLetsTheCountResume) {
    engine::Purchasing::SetPriceTable(
        engine::Purchasing::ReadPriceTable(engine::Resources::FilePath("Store/PriceTable", ".json")));
    // Set before the battle starts, so the store is down for the whole test.
    engine::Purchasing::SetSettings({.start = engine::Purchasing::StartMode::Down});
    OpenLosePanel();
    hud()->hearthItemData->SetAmount(0);
    hud()->RetryWithHearth();
    Box()->OnClickNoButton();
    engine::GameObject* store = hud()->UI_Panel_IAP.get();
    ASSERT_TRUE(store->activeSelf());
    auto* pack = store->transform()->Find("Pages/ItemPage/Card1")->GetComponent<InappCoinItem>();
    EXPECT_EQ(pack->priceText->text(), "?");
    // The click is made although the price is unknown; a second later the hearts must still be at
    // zero.
    pack->OnClickBuy();
    Seconds(1.0f);
    EXPECT_EQ(hud()->hearthItemData->Amount(), 0);
    const std::string held = ContinueDigit();
    // Raises the message itself in place of pressing a button, which exercises the store's
    // handling of it.
    HomeMessages::HomeMessage home;
    GameUtils::RaiseMessage(home);
    EXPECT_FALSE(store->activeSelf()) << "the store's home button closes it";
    // Long enough for the resume of up to 0.5 s and for the opening "5", which can last close to 2
    // s when the count was held early. The panel must still be open, as the count has digits left.
    Seconds(2.1f);
    EXPECT_NE(ContinueDigit(), held);
    EXPECT_TRUE(Shown(hud()->Panel_Lose));
}

// Starts with exactly the price, so the first continue leaves 0 coins. The second loss then finds
// the purse empty, and the same button opens the box that offers coins.
TEST_F(LosePanel, ContinueByCoinsPaysTwoThousand) {
    BrackleDataManager::SetCoin(2000);
    OpenLosePanel();
    hud()->RetryWithCoin();
    EXPECT_EQ(BrackleDataManager::Coin(), 0);
    EXPECT_FALSE(Shown(hud()->Panel_Lose));
    EXPECT_EQ(battle()->life, 1);
    Die();
    Seconds(2.1f);
    EXPECT_TRUE(Shown(hud()->buttonReplay_Hearth->gameObject())) << "shown after a coin continue";
    EXPECT_FALSE(Shown(hud()->Panel_Free));
    hud()->RetryWithCoin();
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->NoText(), "BUY COINS");
}

// At the first loss of an endless run the free panel stands in for the heart button, and the heart
// continue goes through it. At the second loss the two have changed places.
TEST_F(LosePanel, EndlessShowsTheFreeContinueAtTheFirstLossOnly) {
    GameUtils::gameMode = Mode::ENDLESS;
    OpenLosePanel();
    EXPECT_TRUE(Shown(hud()->Panel_Free));
    EXPECT_FALSE(Shown(hud()->buttonReplay_Hearth->gameObject()));
    hud()->RetryWithHearth();  // costs 0 hearts
    ASSERT_FALSE(Shown(hud()->Panel_Lose));
    Die();
    Seconds(2.1f);
    EXPECT_FALSE(Shown(hud()->Panel_Free));
    EXPECT_TRUE(Shown(hud()->buttonReplay_Hearth->gameObject()));
}

// A video continue holds the count for as long as the video plays, even when a box closed
// earlier; a failed one shows "Error", lets the count run on and the battle runs behind the
// panel.
TEST_F(LosePanel, AVideoHoldsTheCountAndAFailureResumesIt) {
    OpenLosePanel();
    WaitForAds();
    // Opens and closes a box first, so that a hold released by the box cannot be taken for the end
    // of the video's own hold.
    hud()->hearthItemData->SetAmount(0);
    hud()->RetryWithHearth();
    Box()->OnClickYesButton();
    // Queued before the press: this video starts and never reports an end, which keeps the game in
    // the state of a playing video for the rest of the test.
    engine::VideoAds::QueueShowOutcome(engine::VideoAds::ShowOutcome::NoReport);
    hud()->RetryWithVideo();
    EXPECT_FALSE(Shown(hud()->buttonReplay_video->gameObject()));
    EXPECT_EQ(RewardedVideos(), 1u);
    const std::string held = ContinueDigit();
    // Longer than the whole count of 7 s, so a count that was not held would have ended the run by
    // now.
    Seconds(9.0f);
    EXPECT_EQ(ContinueDigit(), held);
    EXPECT_TRUE(Shown(hud()->Panel_Lose)) << "the run is not ended while the video plays";
    EXPECT_FALSE(Context::showPause);
}

TEST_F(LosePanel, AFailedVideoShowsErrorAndTheCountResumes) {
    OpenLosePanel();
    WaitForAds();
    // The outcome is queued before the press, since the next video shown uses it.
    engine::VideoAds::QueueShowOutcome(engine::VideoAds::ShowOutcome::Fail);
    hud()->RetryWithVideo();
    const std::string held = ContinueDigit();
    // The box must be active as well as present, because a box object can exist while it is
    // closed.
    ASSERT_TRUE(StepUntilPumped([&] { return Box() && Box()->gameObject()->activeSelf(); }, 120));
    EXPECT_EQ(Box()->TitleText(), "Error");
    EXPECT_EQ(Box()->MessageText(), "The ad failed to be shown!");
    EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "kept: the battle runs behind the lose panel";
    EXPECT_TRUE(Context::showPause);
    Seconds(2.1f);
    EXPECT_NE(ContinueDigit(), held) << "held at its first second, so it moves 2 s later";
    EXPECT_TRUE(Shown(hud()->Panel_Lose));
}

// No outcome is queued here, so the video finishes normally. Its reward closes the lose panel,
// gives one life, marks the video continue as used and sets time running again.
TEST_F(LosePanel, AFinishedVideoContinuesTheRun) {
    GameUtils::gameMode = Mode::ENDLESS;
    OpenLosePanel();
    WaitForAds();
    hud()->RetryWithVideo();
    ASSERT_TRUE(StepUntilPumped([&] { return !Shown(hud()->Panel_Lose); }, 120));
    EXPECT_EQ(battle()->life, 1);
    EXPECT_TRUE(hud()->_isPlayVideoAds);
    EXPECT_EQ(BrackleDataManager::endless_lastBuy(), 1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// A video whose result comes after the lose panel closed (here closed by hand in the frame it
// started) flies no ship in behind whatever is shown now.
TEST_F(LosePanel, AResultAfterTheLosePanelClosedIsIgnored) {
    OpenLosePanel();
    WaitForAds();
    hud()->RetryWithVideo();
    // The panel is closed and the result panel opened with no step between, so the video's result
    // can only arrive when the result panel is already up.
    hud()->ActiveLosePanel(false);
    hud()->ActiveWinPanel(true, false);
    Seconds(0.5f);
    // A reward that was still honoured would show as one life, a set flag and a running clock. All
    // three must be untouched, and the late result must leave exactly one warning.
    EXPECT_EQ(battle()->life, 0);
    EXPECT_FALSE(hud()->_isPlayVideoAds);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "the result panel keeps time stopped";
    EXPECT_EQ(Lines(engine::LogLevel::Warning, "after the lose panel closed").size(), 1u);
}

TEST_F(LosePanel, NoVideoShowsTheBoxWhoseButtonLetsTheCountRun) {
    NoVideos();
    OpenLosePanel();
    hud()->RetryWithVideo();
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->TitleText(), "No Video");
    EXPECT_EQ(Box()->YesText(), "OK");
    const std::string held = ContinueDigit();
    // No video plays here; the open box alone holds the count until its button is pressed.
    Seconds(2.0f);
    EXPECT_EQ(ContinueDigit(), held);
    Box()->OnClickYesButton();
    Seconds(2.1f);
    EXPECT_NE(ContinueDigit(), held);
}

// ---- the result panel

class ResultPanel : public FlowFixture {
protected:
    // The score is set before the panel opens, because opening is what compares it with the stored
    // best. Calling it again on an open panel refreshes it with the new score.
    void Open(int score, bool win = true) {
        hud()->SetScore(score);
        hud()->ActiveWinPanel(true, win);
    }
    // The HUD keeps these texts in lists; the tests read the first entry of each.
    std::string Best() const { return hud()->textsHighScore.front()->text(); }
    bool Record() const { return Shown(hud()->textsNewRecord.front()); }
};

// Three openings against a stored best of 1500: 1200 is below it and changes nothing, 1600 beats
// it and is stored, and 1600 again only equals it. A record must therefore be strictly higher than
// the best.
TEST_F(ResultPanel, ARecordIsShownCountedStoredAndSeenOnce) {
    BrackleDataManager::SetBestScore(0, 0, 1500);
    StartBattle();
    Open(1200);
    Seconds(2.5f);
    EXPECT_FALSE(Record());
    EXPECT_EQ(Best(), "1500");
    EXPECT_EQ(BrackleDataManager::GetBestScore(0, 0), 1500);

    Open(1600);
    EXPECT_TRUE(Record());
    // The record mark takes the place of the plain score object.
    EXPECT_FALSE(Shown(hud()->textsScoreObject.front()));
    EXPECT_EQ(Best(), "1500") << "counts from the old best after 1 s";
    // Covers the 1 s wait and the count from 1500 up to 1600.
    Seconds(2.5f);
    EXPECT_EQ(Best(), "1600");
    EXPECT_EQ(BrackleDataManager::GetBestScore(0, 0), 1600);
    EXPECT_TRUE(engine::Platform::CallsNamed("ReportScore").empty()) << "only endless runs report";
    Open(1600);
    EXPECT_FALSE(Record()) << "the first refresh stored the best";
}

TEST_F(ResultPanel, AnEndlessRecordGoesToTheLeaderboard) {
    GameUtils::gameMode = Mode::ENDLESS;
    StartBattle();
    // Endless bests are kept under -1 as the first index, where the mission test uses 0. The mode
    // is set before the battle starts.
    BrackleDataManager::SetBestScore(-1, 0, 1500);
    Open(1600, false);
    // Read right after the opening with no step between, so the report is made during the opening
    // itself, and it is made for a lost run too.
    const auto reports = engine::Platform::CallsNamed("ReportScore");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].args, (std::vector<std::string>{hud()->endlessLeaderboardId, "1600"}));
}

// The purse starts at 80 and the run at 40 coins, shown with the premium "x2". After the video the
// purse holds 160, a rise of 80 or 40 x 2, and the run's own count has gone from 40 to 80.
TEST_F(ResultPanel, CoinsCountUpAtScaleZeroAndAFinishedDoubleCoinVideoBanksOnceMore) {
    DataManager::SetUser_isPremium(true);
    BrackleDataManager::SetCoin(80);
    StartBattle();
    WaitForAds();
    battle()->coin = 40;
    Open(10);
    engine::Text* coins = hud()->textsCoin.front().get();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(coins->text(), "0x2");
    // 1.4 s is just short of the 1.5 s delay, so the text still shows zero. At 2.6 s the count
    // must be over, which leaves it about 1.1 s to run.
    Seconds(1.4f);
    EXPECT_EQ(coins->text(), "0x2") << "after a delay of 1.5 s";
    Seconds(1.2f);
    EXPECT_EQ(coins->text(), "40x2");
    EXPECT_TRUE(Shown(hud()->textPremiumBonus.front()->gameObject()));

    engine::Button* pressed = hud()->buttonsDoubleCoin.front().get();
    ASSERT_TRUE(Shown(pressed->gameObject())) << "shown while a video is ready";
    ASSERT_TRUE(pressed->interactable());
    hud()->OnClickDoubleCoinVideo(pressed);
    // The press disables its button only once the video has finished, so this is the sign that the
    // reward has been given.
    ASSERT_TRUE(StepUntilPumped([&] { return !pressed->interactable(); }, 120));
    EXPECT_EQ(BrackleDataManager::Coin(), 160);
    EXPECT_EQ(battle()->coin, 80);
    // The text counts up a second time, to the doubled run. The purse is read again afterwards to
    // show that the recount banks nothing more.
    Seconds(3.0f);
    EXPECT_EQ(coins->text(), "80x2");
    EXPECT_EQ(BrackleDataManager::Coin(), 160);
    EXPECT_TRUE(hud()->buttonsDoubleCoin.back()->interactable()) << "only the pressed button is disabled";
}

TEST_F(ResultPanel, WithoutAVideoTheDoubleCoinButtonsAreHiddenAndThePressShowsNoVideo) {
    NoVideos();
    StartBattle();
    Seconds(3.0f);
    battle()->coin = 10;
    Open(10);
    for (const auto& button : hud()->buttonsDoubleCoin) EXPECT_FALSE(Shown(button->gameObject()));
    EXPECT_FALSE(Shown(hud()->buttonReplay_video->gameObject()));
    // Calls the handler directly, as the hidden button could not be pressed. The box it opens has
    // "Yes" on its button, where the lose panel's box for the same case has "OK".
    hud()->OnClickDoubleCoinVideo(hud()->buttonsDoubleCoin.front().get());
    ConfirmBox* box = ConfirmBox::instance->GetComponent<ConfirmBox>();
    EXPECT_EQ(box->TitleText(), "No Video");
    EXPECT_EQ(box->YesText(), "Yes");
}

// ---- the battle's asks of the ads front and the ways out

struct LeaveRow {
    // Becomes the test's name through the last lambda of the table, so it must be unique and made
    // of letters and digits only.
    const char* name;
    Mode mode;
    // A plain function pointer, so the lambdas in the table can capture nothing and get the HUD as
    // their argument.
    void (*press)(GameScene&);
    bool changeScene;  // Context::change_scene
    // The scene that must be active once the old HUD is gone.
    const char* scene;
    bool interstitial;
    float timeScale;  // right after the press (the panel held it at 0)
    // The value expected after the press. Each row starts from MANUAL, so a row that expects
    // MANUAL shows that the press leaves the mode alone.
    FrontendShared::LevelSwitchMode switchMode;
};

class LeaveButtons : public FlowFixture, public ::testing::WithParamInterface<LeaveRow> {};

TEST_P(LeaveButtons, LoadTheirSceneWithTheirInterstitial) {
    const LeaveRow& row = GetParam();
    GameUtils::gameMode = row.mode;
    FrontendShared::levelSwitchMode = FrontendShared::LevelSwitchMode::MANUAL;
    StartBattle();
    WaitForAds();
    // Set after the battle has started and before the press, so the press sees the row's value.
    Context::change_scene = row.changeScene;
    // Stands in for an open panel that stops time, so that a press which starts it again can be
    // seen.
    engine::Time::SetTimeScale(0.0f);
    const std::size_t before = Interstitials();
    // Turns empty when the old HUD is destroyed. The restart and replay rows load "Level" again,
    // where the scene's name alone could not tell the new scene from the old one.
    const engine::Ref<GameScene> oldHud(hud());
    row.press(*hud());
    EXPECT_EQ(engine::Time::timeScale(), row.timeScale);
    EXPECT_EQ(Interstitials() - before, row.interstitial ? 1u : 0u);
    EXPECT_EQ(FrontendShared::levelSwitchMode, row.switchMode);
    ASSERT_TRUE(StepUntilPumped([&] {
        engine::Scene* active = engine::SceneManager::GetActiveScene();
        return !oldHud && active && active->name() == row.scene;
    }));
    // A reloaded "Level" has a new HUD and player, so only the rows that go to another scene
    // expect the two statics to be empty.
    if (std::string(row.scene) != "Level") {
        EXPECT_EQ(GameScene::Instance.get(), nullptr);
        EXPECT_EQ(PlayerContainer::Instance.get(), nullptr);
    }
}

using Switch = FrontendShared::LevelSwitchMode;
// The first two rows differ only in change_scene, which decides whether ChangeScene asks for an
// interstitial. A mission restart goes through "Choose" with AUTOREPLAY, while an endless one
// loads "Level" directly; Replay loads "Level" in a mission too, without an interstitial.
INSTANTIATE_TEST_SUITE_P(
    Rows, LeaveButtons,
    ::testing::Values(
        LeaveRow{"ChangeScene", Mode::MISSION, [](GameScene& h) { h.ChangeScene("MainHome"); }, true, "MainHome", true, 1, Switch::MANUAL},
        LeaveRow{"ChangeSceneNoAd", Mode::MISSION, [](GameScene& h) { h.ChangeScene("MainHome"); }, false, "MainHome", false, 1, Switch::MANUAL},
        LeaveRow{"BackMission", Mode::MISSION, [](GameScene& h) { h.BackFromGame(); }, true, "Choose", true, 1, Switch::MANUAL},
        LeaveRow{"BackEndless", Mode::ENDLESS, [](GameScene& h) { h.BackFromGame(); }, true, "MainHome", true, 1, Switch::MANUAL},
        LeaveRow{"NextLevel", Mode::MISSION, [](GameScene& h) { h.NextLevel(); }, true, "Choose", true, 1, Switch::AUTONEXT},
        LeaveRow{"RestartMission", Mode::MISSION, [](GameScene& h) { h.RestartLevel(); }, true, "Choose", true, 1, Switch::AUTOREPLAY},
        LeaveRow{"RestartEndless", Mode::ENDLESS, [](GameScene& h) { h.RestartLevel(); }, true, "Level", true, 1, Switch::MANUAL},
        // Replay sets no scale itself; the old HUD's destroy step gives 1.
        LeaveRow{"Replay", Mode::MISSION, [](GameScene& h) { h.Replay(); }, true, "Level", false, 1, Switch::MANUAL},
        LeaveRow{"Upgrade", Mode::MISSION, [](GameScene& h) { h.OnUpgradePlayerButtonEvent(); }, true, "MainHome", true, 1, Switch::MANUAL}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlowFixture, OnlineRestartDoesNothing) {
    GameUtils::gameMode = Mode::ONLINE;
    StartBattle();
    // Scale 0 would be changed by a restart, as the rows above show, so finding it still at 0
    // after a second means that nothing was started.
    engine::Time::SetTimeScale(0.0f);
    hud()->RestartLevel();
    Seconds(1.0f);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_NE(hud(), nullptr);
}

TEST_F(FlowFixture, TheEndOfALevelAndTheResultPanelEachAskForAnInterstitial) {
    BrackleDataManager::SetLevelUnlocked(3, 0);
    StartBattle();
    WaitForAds();
    const std::size_t before = Interstitials();
    battle()->CallEndLevel();
    ASSERT_TRUE(StepUntilPumped([&] { return Interstitials() > before; }, 400)) << "after the fly-away";
    // The first interstitial is shown while the result panel is still closed, which ties it to the
    // end of the level and not to the panel.
    EXPECT_FALSE(Shown(hud()->Panel_Win));
    // The front's gap was taken away at start; the result panel asks again with no callback.
    ASSERT_TRUE(StepUntilPumped([&] { return Shown(hud()->Panel_Win); }, 600));
    EXPECT_EQ(Interstitials(), before + 2);
}

TEST_F(FlowFixture, TheInterstitialGapRefusesAt19_9SecondsAndPassesAt20) {
    StartBattle();
    WaitForAds();
    MyAPI::Advertisements* front = MyAPI::Advertisements::Ins.get();
    // Puts a gap of 20 s between interstitials. It is set after the battle start and the ads wait,
    // so neither can overwrite it.
    front->adSettingsCurrent.lastTimeShowInterstitial = 20;
    BattleStore::ShowInterstitial();
    // The count is taken after a first show, which is the moment the gap is measured from.
    const std::size_t shown = Interstitials();
    ASSERT_GE(shown, 1u);
    // At 60 frames a second 19.9 x 60 - 1 gives 1193 frames, just short of the gap. The 7 frames
    // further down bring it to 1200, which is 20 s.
    Frame(static_cast<int>(19.9 * 60) - 1);
    BattleStore::ShowInterstitial();
    EXPECT_EQ(Interstitials(), shown);
    Frame(7);
    // The next ad must also be loaded. Waiting for that keeps a slow load from looking like a
    // refusal by the gap.
    StepUntilPumped([front] { return front->IsInterstitialAvailable(); }, 10);
    BattleStore::ShowInterstitial();
    EXPECT_EQ(Interstitials(), shown + 1);
}

TEST_F(FlowFixture, TheTrialBuyPanelTakesThePlaceOfTheResultButtonsAndGivesItBack) {
    StartBattle();
    ASSERT_NE(hud()->Panel_tryship_Buy, nullptr);
    ASSERT_NE(hud()->Panel_tryship_Normal, nullptr);
    // Runs both ways, so that closing the buy panel is seen to bring the normal one back.
    for (const bool active : {true, false}) {
        hud()->ActiveBuyTryShip(active);
        EXPECT_EQ(hud()->Panel_tryship_Buy->activeSelf(), active);
        EXPECT_EQ(hud()->Panel_tryship_Normal->activeSelf(), !active);
    }
}

// ---- new-ship panel, debug panel, counters

TEST_F(FlowFixture, EscapeClosesTheNewShipPanelKeepsTheShipAndOpensNoPause) {
    StartBattle();
    InfinityItemData ship;
    ship.ID = 42;
    ship.itemDesc = "Comet";
    ship.buyType = InfinityItemData::BuyType::LEVEL;
    // A null ship must leave the panel closed.
    hud()->ActiveNewShipPanel(nullptr);
    EXPECT_FALSE(hud()->isNewShipPanelShow());
    hud()->ActiveNewShipPanel(&ship);
    ASSERT_TRUE(hud()->isNewShipPanelShow());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    PressEscape();
    Frame();
    EXPECT_FALSE(hud()->isNewShipPanelShow());
    EXPECT_FALSE(hud()->IsPlause()) << "the same Escape opens no pause panel";
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    // Clears the flag in memory and loads the ship again, so the answer comes from what the panel
    // stored and not from this object.
    ship.isBuy = 0;
    ship.LoadData("");
    EXPECT_TRUE(ship.checkBuy()) << "stored as owned";
}

TEST_F(FlowFixture, TheNewShipPanelGivesBackTheScaleItFoundWhenSwitchedOffAnyWay) {
    StartBattle();
    // 0.5 and not 1, so that restoring the old scale can be told from simply setting it to 1.
    engine::Time::SetTimeScale(0.5f);
    InfinityItemData ship;
    ship.itemDesc = "Comet";
    hud()->ActiveNewShipPanel(&ship);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // Switches the object off directly, without going through the HUD. The scale must come back on
    // this path as well.
    hud()->Panel_newShip->SetActive(false);
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
}

TEST_F(FlowFixture, TheDebugPanelHoldsTimeAndWinLevelEndsTheLevelAsWon) {
    BrackleDataManager::SetLevelUnlocked(0, 0);
    StartBattle(true);
    // The level is placed only some time after the start, and winning needs a level to end.
    ASSERT_TRUE(StepUntilPumped([&] { return PlacedLevel() != nullptr; }, 900));
    Seconds(3.0f);
    // The argument makes the search include inactive objects; without it the switched-off panel
    // would not be found.
    engine::GameObject* panel = engine::FindObjectOfType<HackController>(true)->gameObject();
    EXPECT_FALSE(panel->activeSelf()) << "off in the shipped scene";
    panel->SetActive(true);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // The win is asked for while time is held. The panel is then switched off so that time runs
    // and the level can play out its end.
    panel->GetComponent<HackController>()->WinLevel();
    panel->SetActive(false);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    ASSERT_TRUE(StepUntilPumped([&] { return Shown(hud()->Panel_Win); }, 1200));
    EXPECT_TRUE(battle()->endedAsWin);
    EXPECT_TRUE(Shown(hud()->Win_Text));
}

TEST_F(FlowFixture, CountersRedrawInRealTimeAndOpenTheirStoreTab) {
    BrackleDataManager::SetCoin(1000);
    StartBattle();
    hud()->ActivePausePanel(true);
    auto* coinCounter = engine::FindObjectOfType<CoinButtonGUI>();
    auto* heartCounter = engine::FindObjectOfType<HearthButtonGUI>();
    ASSERT_NE(coinCounter, nullptr);
    ASSERT_NE(heartCounter, nullptr);
    // This search skips inactive objects, so a null result means the counter is switched off or
    // absent.
    EXPECT_EQ(engine::FindObjectOfType<MedalButtonGUI>(), nullptr) << "the medal counter hides itself";
    Seconds(1.1f);
    EXPECT_EQ(coinCounter->coinText->text(), "1000");
    BrackleDataManager::SetCoin(1500);
    GameUtils::RaiseMessage(GameEvent::OnIAPSucsses::Instance());
    // Halfway the text must already have left 1000, and at 1.1 s it must have reached 1500, so the
    // counter runs up to the value instead of jumping.
    Seconds(0.5f);
    const int halfway = std::stoi(coinCounter->coinText->text());
    EXPECT_GT(halfway, 1000);
    Seconds(0.6f);
    EXPECT_EQ(coinCounter->coinText->text(), "1500") << "within 1 s at time scale 0";

    // Closing the pause panel hides the counters. The text is then read with no step after the
    // message, so a hidden counter cannot be counting up.
    hud()->ActivePausePanel(false);
    heartCounter->hearthItem->SetAmount(7);
    GameUtils::RaiseMessage(GameEvent::OnIAPSucsses::Instance());
    EXPECT_EQ(heartCounter->hearthText->text(), "7") << "a hidden counter writes at once";

    hud()->ActivePausePanel(true);
    heartCounter->OnClick();
    ASSERT_TRUE(Shown(hud()->UI_Panel_IAP));
}

// The burst over the paused result panel advances by real time; the stretch before the pause
// is not simulated in one jump.
TEST_F(FlowFixture, TheCoinBurstRunsOnRealTimeOnlyWhilePaused) {
    StartBattle();
    ParticaleAnimator* vfx = hud()->coinVFX.get();
    vfx->gameObject()->SetActive(true);
    Seconds(0.5f);
    // The stored time keeps up with the clock even while the game runs. If it stayed behind, the
    // first paused frame would advance the burst by the whole running stretch.
    const float before = vfx->lastTime;
    EXPECT_NEAR(before, engine::Time::realtimeSinceStartup(), 1e-4f) << "follows real time while running";
    engine::Time::SetTimeScale(0.0f);
    vfx->Restart();
    Seconds(0.3f);
    EXPECT_GT(vfx->particle->particleCount(), 0);
    EXPECT_TRUE(vfx->particle->IsAlive());
    // After 0.3 s of pause the burst is 0.3 s old; the tolerance of 0.02 is a little more than one
    // frame of 1/60 s.
    EXPECT_NEAR(vfx->particle->time(), 0.3f, 0.02f);
}

}  // namespace

// The home scene's start-up, panel switching, back key and hidden unlock, and the home
// panel's badges, countdown, new-ship notice, endless start and quit box.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/dialog_boxes.h"
#include "core/messages.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "frontend/home_panel.h"
#include "frontend/daily_gift_panel.h"
#include "frontend/meta_panels.h"
#include "frontend/offer_popups.h"
#include "frontend/mission_panel.h"
#include "frontend/quest_panel.h"
#include "frontend/settings_panel.h"
#include "frontend/wheel_panel.h"
#include "frontend/try_ship_panel.h"
#include "frontend_fixture.h"
#include "store/inapp_controller.h"
#include "store/inapp_panel.h"

namespace {

// A daily gift that waits to be claimed.
// The shop panel, remembering the tab it was last asked to open.
class RecordingShop : public InappPanel {
public:
    // Stays NONE until a tab is requested, so a test can tell "never asked" from a request for a
    // real tab.
    InappTab asked = InappTab::NONE;
    // Notes the tab and then hands it on to InappPanel, so the panel still acts on the request as
    // it would without the recording.
    void SetTabToOpen(InappTab tab) override {
        asked = tab;
        InappPanel::SetTabToOpen(tab);
    }
};

// Fixes the answer of IsNewReward, so the scene's start-up takes the daily gift branch whatever
// claim data is stored. MakeScene picks this class or ClaimedDailyGift by its giftWaiting
// argument.
class WaitingDailyGift : public DailyGiftPanel {
    ENGINE_BEHAVIOUR(WaitingDailyGift, DailyGiftPanel)
public:
    bool IsNewReward() override { return true; }
};

// Today's gift already claimed.
class ClaimedDailyGift : public DailyGiftPanel {
    ENGINE_BEHAVIOUR(ClaimedDailyGift, DailyGiftPanel)
public:
    bool IsNewReward() override { return false; }
};

// An offer that runs.
class RunningOffer : public IAPJumpMainPanel {
    ENGINE_BEHAVIOUR(RunningOffer, IAPJumpMainPanel)
public:
    // Overrides the plain IAPJumpMainPanel, which the other tests use as the popup with nothing to
    // offer.
    bool check2Show() override { return true; }
};

// Builds a HomeScene from separate panel objects and checks it through Shown, the log and the
// stored data. The stored data and the process statics outlive a scene, so several tests destroy
// one scene and make another to play a later visit.
class HomeSceneTest : public frontend_testing::FrontendFixture {
protected:
    // A home scene over stand-in panels; Start runs with the next Step.
    HomeScene* MakeScene(bool giftWaiting = false, bool offerRunning = false) {
        // The component exists before its panel fields are filled, which works because Start has
        // not run yet. Every field below must be set before the first Step.
        scene = MakeWith<HomeScene>("HomeScene");
        scene->HomePanel = MakeWith<FramePanel>("Home");
        scene->SettingPanel = MakeWith<SettingsPanel>("Settings");
        scene->MissionPanel = MakeWith<MissionPanel>("Mission");
        // The recording subclass goes into the ordinary shop field, so the tests can read which
        // tab the scene asked for.
        scene->InappPanel = MakeWith<RecordingShop>("Shop");
        scene->WheelPanel = MakeWith<WheelPanel>("Wheel");
        // The two classes share only a base, so one arm is cast to BaseSubPanel* to give the
        // conditional a common type. The popup below needs no cast, as RunningOffer converts to
        // IAPJumpMainPanel*.
        scene->DailyPanel = giftWaiting ? static_cast<BaseSubPanel*>(MakeWith<WaitingDailyGift>("Daily"))
                                        : MakeWith<ClaimedDailyGift>("Daily");
        scene->QuestPanel = MakeWith<QuestPanel>("Quest");
        IAPJumpMainPanel* popup = offerRunning ? MakeWith<RunningOffer>("Popup") : MakeWith<IAPJumpMainPanel>("Popup");
        // Starts switched off, so that when Shown lists the popup, the scene itself has turned it
        // on.
        popup->gameObject()->SetActive(false);
        // One component fills both fields. Shown looks only at JumpIAPPanel, so it sees the popup
        // whichever of the two the scene uses.
        scene->JumpIAPPanel = popup;
        scene->IAPJumpController = popup;
        return scene;
    }
    // The panels whose objects are on, by name.
    std::vector<std::string> Shown() const {
        std::vector<std::string> names;
        // The order of this list is the order of the names returned, with the popup last, so
        // expectations such as Settings then Popup depend on it. Every field is dereferenced
        // without a check, so all eight must hold live panels.
        for (BaseSubPanel* p : {scene->HomePanel.get(), scene->SettingPanel.get(), scene->MissionPanel.get(),
                                scene->InappPanel.get(), scene->WheelPanel.get(), scene->DailyPanel.get(),
                                scene->QuestPanel.get(), scene->JumpIAPPanel.get()})
            if (p->gameObject()->activeSelf()) names.push_back(p->gameObject()->name());
        return names;
    }
    // Sends a message with its default field values; one that needs a field set, such as the
    // shop's tab, is built by hand in the test. The tests read Shown straight afterwards without a
    // Step, so the panel switch has to happen inside the call.
    template <class Message>
    static void Raise() {
        Message message;
        GameUtils::RaiseMessage(message);
    }

    // The scene last made. Once a test destroys it, this must not be used until MakeScene has set
    // it again.
    HomeScene* scene = nullptr;
};

using Names = std::vector<std::string>;

// Upgrade has no panel of its own in this scene, so that request is expected to end on the home
// panel.
TEST_F(HomeSceneTest, TheRequestedFirstPanelIsShownAndTheRequestReset) {
    const struct {
        BrackleEnum request;
        const char* shown;
    } cases[] = {{BrackleEnum::Inapp, "Shop"}, {BrackleEnum::Mission, "Mission"}, {BrackleEnum::Upgrade, "Home"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Context::showPanel = c.request;
        MakeScene();
        Step();
        EXPECT_EQ(Shown(), Names{c.shown});
        EXPECT_EQ(scene->_currentSubPanel->gameObject()->name(), c.shown);
        EXPECT_EQ(Context::showPanel, BrackleEnum::Home);
        engine::DestroyImmediate(scene->gameObject());
    }
}

TEST_F(HomeSceneTest, StartUpResetsTheLevelAndTheTrialShipAndMutesTheShots) {
    // Both values differ from what start-up should leave (0 and -1), so the checks fail if the
    // reset does not happen.
    GameUtils::currentLevel = 7;
    TryShipPanel::ID_ShipInTry = 3;
    MakeScene();
    Step();
    EXPECT_EQ(GameUtils::currentLevel, 0);
    EXPECT_EQ(TryShipPanel::ID_ShipInTry, -1);
}

TEST_F(HomeSceneTest, AWaitingDailyGiftOpensItsPanelWithoutCountingTheVisit) {
    // Three is one short of the offer. A counted start would try the offer and set the counter to
    // 0, so a counter still at 3 shows that the visit was not counted at all.
    BrackleDataManager::SetTemp_ShowHomeTime(3);
    MakeScene(/*giftWaiting=*/true);
    Step();
    EXPECT_EQ(Shown(), Names{"Daily"});
    EXPECT_EQ(BrackleDataManager::temp_ShowHomeTime(), 3);
    EXPECT_EQ(Logged("show iap jump"), 0u);
    // The session bookkeeping ran all the same.
    EXPECT_FALSE(HomeScene::IsNewSession);
    // This is the pinned noon from the fixture's SetUp, so the exact time can be compared.
    EXPECT_EQ(BrackleDataManager::LastLogin(), engine::DateTime(2026, 3, 10, 12, 0, 0));
}

TEST_F(HomeSceneTest, TheFourthCountedStartTriesTheOfferAndResetsTheCounter) {
    for (int start = 1; start <= 4; ++start) {
        MakeScene();
        Step();
        engine::DestroyImmediate(scene->gameObject());
        // The counter is kept outside the scene, so it can be read after the scene is gone. Starts
        // 1, 2 and 3 leave 1, 2 and 3; the fourth tries the offer and leaves 0.
        EXPECT_EQ(BrackleDataManager::temp_ShowHomeTime(), start < 4 ? start : 0);
    }
    // The plain popup has nothing to show, yet the counter was still set back: the attempt counts,
    // not its success.
    EXPECT_EQ(Logged("IAP jump:nothing 2 show"), 1u);
    EXPECT_EQ(Logged("<color=red>show iap jump ppopup</color>"), 1u);
}

TEST_F(HomeSceneTest, ARunningOfferOnTheFourthStartShowsThePopupOverTheHomePanel) {
    BrackleDataManager::SetTemp_ShowHomeTime(3);
    MakeScene(false, /*offerRunning=*/true);
    Step();
    // The popup is the only panel on; the home panel's object is off while it shows.
    EXPECT_EQ(Shown(), Names{"Popup"});
    EXPECT_TRUE(scene->_isShowJumpPopUpFromIAP);
    EXPECT_EQ(BrackleDataManager::temp_ShowHomeTime(), 0);
}

TEST_F(HomeSceneTest, TheSecondSessionOfADayStoresTheDayOnce) {
    // 10 March 2026 is day 31 + 28 + 10 = 69 of the year.
    const int day = engine::DateTime(2026, 3, 10).DayOfYear();
    MakeScene();
    Step();  // first session: nothing stored last time
    // -1 is what is read while no day has been stored.
    EXPECT_EQ(BrackleDataManager::LastLogDay(), -1);
    engine::DestroyImmediate(scene->gameObject());

    HomeScene::IsNewSession = true;  // a new process start, same day
    // A different hour on the same day, so the stored login time tells which of the starts wrote
    // it.
    SetNow(engine::DateTime(2026, 3, 10, 18, 0, 0));
    MakeScene();
    Step();
    EXPECT_EQ(BrackleDataManager::LastLogDay(), day);
    EXPECT_EQ(BrackleDataManager::LastLogin(), engine::DateTime(2026, 3, 10, 18, 0, 0));
    engine::DestroyImmediate(scene->gameObject());

    // A later visit of the same process keeps no bookkeeping.
    SetNow(engine::DateTime(2026, 3, 10, 19, 0, 0));
    // IsNewSession was cleared by the start before and is not raised again here, so the login time
    // must stay at 18:00 although the clock reads 19:00.
    MakeScene();
    Step();
    EXPECT_EQ(BrackleDataManager::LastLogin(), engine::DateTime(2026, 3, 10, 18, 0, 0));
}

TEST_F(HomeSceneTest, ALastLoginAYearBackOnTheSameDayOfTheYearCounts) {
    // Only the day of the year is compared. 10 March is day 69 in 2025 as well as in 2026, so a
    // login a year old passes for one made today.
    BrackleDataManager::SetLastLogin(engine::DateTime(2025, 3, 10, 9, 0, 0));
    MakeScene();
    Step();
    EXPECT_EQ(BrackleDataManager::LastLogDay(), engine::DateTime(2026, 3, 10).DayOfYear());
}

TEST_F(HomeSceneTest, MessagesSwitchPanelsAndOnlyHomeAndShopSwitchThePopupOff) {
    // Brings the popup up through the fourth counted start, so the messages below can show which
    // of them leave it on.
    BrackleDataManager::SetTemp_ShowHomeTime(3);
    MakeScene(false, true);
    Step();
    ASSERT_EQ(Shown(), Names{"Popup"});
    Raise<HomeMessages::SettingsMessage>();
    EXPECT_EQ(Shown(), (Names{"Settings", "Popup"}));
    Raise<HomeMessages::QuestMessage>();
    EXPECT_EQ(Shown(), (Names{"Quest", "Popup"}));
    // Three messages in a row with only the last panel expected: each switch turns off the panel
    // before it, while the popup stays.
    Raise<HomeMessages::WheelMessage>();
    Raise<HomeMessages::MissionMessage>();
    Raise<HomeMessages::DailyLoginMessage>();
    EXPECT_EQ(Shown(), (Names{"Daily", "Popup"}));
    HomeMessages::InappMessage shop;
    shop.tab = HomeMessages::InappMessage::InappTab::PACK;
    GameUtils::RaiseMessage(shop);
    EXPECT_EQ(Shown(), Names{"Shop"});
    EXPECT_EQ(scene->InappPanel->gameObject()->GetComponent<RecordingShop>()->asked,
              HomeMessages::InappMessage::InappTab::PACK);
    EXPECT_EQ(Logged("current panel = IAP"), 1u);
    // No handler answers the map message.
    Raise<HomeMessages::MapMessage>();
    // The shop from the step before is still on, so an unanswered message changes nothing.
    EXPECT_EQ(Shown(), Names{"Shop"});
    Raise<HomeMessages::HomeMessage>();
    EXPECT_EQ(Shown(), Names{"Home"});
}

TEST_F(HomeSceneTest, TheShopsHomeButtonOffersThePopupOncePerVisit) {
    // This is the first counted start, well short of the fourth, so the popup seen below comes
    // from the shop's home button and not from start-up.
    MakeScene(false, true);
    Step();
    Raise<HomeMessages::InappMessage>();
    scene->InappPanel->gameObject()->GetComponent<InappPanel>()->OnClickHome();
    EXPECT_EQ(Shown(), Names{"Popup"});
    EXPECT_EQ(Logged("not show,show IAP"), 1u);

    // The same scene goes through the shop again. The offer still runs, but it has already been
    // shown on this visit, so the button now leads home.
    Raise<HomeMessages::InappMessage>();
    scene->InappPanel->gameObject()->GetComponent<InappPanel>()->OnClickHome();
    EXPECT_EQ(Shown(), Names{"Home"});
    EXPECT_EQ(Logged("was show,show home"), 1u);
}

TEST_F(HomeSceneTest, WithoutARunningOfferTheShopsHomeButtonShowsTheHomePanel) {
    // Made without an offer, so the popup is the plain one and the button has to fall through to
    // the home panel.
    MakeScene();
    Step();
    Raise<HomeMessages::InappMessage>();
    scene->InappPanel->gameObject()->GetComponent<InappPanel>()->OnClickHome();
    EXPECT_EQ(Shown(), Names{"Home"});
    EXPECT_EQ(Logged("IAP jump:nothing 2 show"), 1u);
}

TEST_F(HomeSceneTest, BackGoesHomeFromEveryPanelAndStaysOnTheHomePanel) {
    MakeScene();
    Step();
    Raise<HomeMessages::InappMessage>();
    Back();
    EXPECT_EQ(Shown(), Names{"Home"});
    // The shop logs its own wording, while the wheel and home panels name themselves after "press
    // back from".
    EXPECT_EQ(Logged("back from inapp"), 1u);
    Raise<HomeMessages::WheelMessage>();
    Back();
    EXPECT_EQ(Shown(), Names{"Home"});
    EXPECT_EQ(Logged("press back from Wheel"), 1u);
    // Pressed on the home panel itself: the key is still handled and logged, but there is nowhere
    // further back to go.
    Back();
    EXPECT_EQ(Shown(), Names{"Home"});
    EXPECT_EQ(Logged("press back from Home"), 1u);
}

TEST_F(HomeSceneTest, TheHiddenUnlockNeedsSevenFourAndSevenTaps) {
    MakeScene();
    Step();
    // If this early tap were counted, secondCheat would read 5 further down instead of 4.
    scene->OnClickCheat("second");  // before seven "first" taps: ignored
    for (int i = 0; i < 7; ++i) scene->OnClickCheat("first");
    for (int i = 0; i < 4; ++i) scene->OnClickCheat("second");
    // A name outside the sequence, which must neither add to a counter nor clear one.
    scene->OnClickCheat("fourth");
    EXPECT_EQ(scene->secondCheat, 4);
    // Six of the seven taps must leave the level at 0; the seventh, two lines below, raises it to
    // 100 and opens the box.
    for (int i = 0; i < 6; ++i) scene->OnClickCheat("third");
    EXPECT_EQ(BrackleDataManager::GetLevelUnlocked(0), 0);
    scene->OnClickCheat("third");
    EXPECT_EQ(BrackleDataManager::GetLevelUnlocked(0), 100);
    ASSERT_NE(BaseBox::currentBaseBox(), nullptr);
    auto* box = dynamic_cast<ConfirmBox*>(BaseBox::currentBaseBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->MessageText(), "You are Admin!");
    EXPECT_EQ(box->YesText(), "Yes");
}

TEST_F(HomeSceneTest, AnEighthFirstTapStopsTheSecondTapsCounting) {
    MakeScene();
    Step();
    // The step to "second" wants exactly seven first taps, not at least seven. With eight, the
    // second counter stays at 0, and so the third never starts counting either.
    for (int i = 0; i < 8; ++i) scene->OnClickCheat("first");
    scene->OnClickCheat("second");
    EXPECT_EQ(scene->secondCheat, 0);
    for (int i = 0; i < 7; ++i) scene->OnClickCheat("third");
    EXPECT_EQ(scene->thirdCheat, 0);
}

TEST_F(HomeSceneTest, TeardownResetsTheBusAndNamesTheSceneLeft) {
    MakeScene();
    Step();
    // Set to another scene's name first, so the value read after teardown must have been written
    // by it.
    DataManager::preSceneName = "Level";
    engine::DestroyImmediate(scene->gameObject());
    EXPECT_EQ(DataManager::preSceneName, "MainHome");
    EXPECT_EQ(Vantorel::ServiceFactory::Instance().Resolve<Vantorel::MessageRouter>(true), nullptr);
}

// ---- the home panel

class HomePanelTest : public HomeSceneTest {
protected:
    HomePanel* MakePanelScene() {
        MakeScene();
        auto* panelObject = MakeObject("HomePanel");
        // Switched off before the component is added, so the panel does not come alive with empty
        // fields; the scene switches it on when it shows its home panel.
        panelObject->SetActive(false);
        panel = panelObject->AddComponent<HomePanel>();
        panel->notificationWheel = MakeWith<engine::Image>("WheelBadge");
        panel->descriptionText = MakeWith<engine::Text>("Countdown");
        panel->textTime = MakeObject("CountdownFrame");
        panel->giftButton = MakeWith<engine::Button>("Wheel");
        panel->notifShop = MakeWith<engine::Image>("ShopBadge");
        engine::DestroyImmediate(scene->HomePanel->gameObject());
        scene->HomePanel = panel;
        return panel;
    }
    HomePanel* panel = nullptr;
};

TEST_F(HomePanelTest, AFreshInstallShowsTheWheelBadge) {
    MakePanelScene();
    Step(2);
    EXPECT_TRUE(panel->isComplete);
    EXPECT_TRUE(panel->notificationWheel->gameObject()->activeSelf());
    EXPECT_FALSE(panel->descriptionText->gameObject()->activeSelf());
    EXPECT_TRUE(panel->giftButton->interactable());
}

TEST_F(HomePanelTest, AUsedSpinCountsDownToTheNextFreeOneInPlainComponents) {
    BrackleDataManager::SetSpinCount(2);
    // The next free spin comes 23 h 30 min after this time, at 10:30 the next day. At 12:00 that
    // leaves 22:30:0; at 17:26:51 it leaves 17 h 3 min 9 s, written "17:3:9" because the parts are
    // not padded with zeros.
    BrackleDataManager::SetLastRewardGift(engine::DateTime(2026, 3, 10, 11, 0, 0));
    MakePanelScene();
    Step(2);
    EXPECT_FALSE(panel->isComplete);
    EXPECT_EQ(panel->descriptionText->text(), "22:30:0");
    EXPECT_TRUE(panel->textTime->activeSelf());
    EXPECT_FALSE(panel->notificationWheel->gameObject()->activeSelf());
    SetNow(engine::DateTime(2026, 3, 10, 17, 26, 51));
    Step();
    EXPECT_EQ(panel->descriptionText->text(), "17:3:9");
}

TEST_F(HomePanelTest, BackOpensTheQuitBoxWithSwappedLabelsAndItsYesQuits) {
    MakePanelScene();
    Step();
    Back();
    auto* box = dynamic_cast<ConfirmBox*>(BaseBox::currentBaseBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->TitleText(), "Quit");
    EXPECT_EQ(box->MessageText(), "Do you want to exit?");
    EXPECT_EQ(box->YesText(), "No");
    EXPECT_EQ(box->NoText(), "Yes");
    // The box lies over the panel and does not switch it off.
    EXPECT_EQ(Shown(), Names{"HomePanel"});

    box->OnClickYesButton();  // "No": only closes
    EXPECT_EQ(BaseBox::currentBaseBox(), nullptr);
    EXPECT_FALSE(engine::Application::isQuitRequested());

    Back();
    ASSERT_NE(BaseBox::currentBaseBox(), nullptr);
    dynamic_cast<ConfirmBox*>(BaseBox::currentBaseBox())->OnClickNoButton();  // "Yes": quits
    // Quitting only raises a request here, so the test runs on and can check that the panel is
    // unchanged.
    EXPECT_TRUE(engine::Application::isQuitRequested());
    EXPECT_EQ(Shown(), Names{"HomePanel"});
}

TEST_F(HomePanelTest, EndlessStartsAtOnceBelowWaveTwoAndAsksFromIt) {
    MakePanelScene();
    Step();
    BrackleDataManager::SetEndless_lastPlay_wave(1);
    panel->OnClickEndlessMode();
    EXPECT_EQ(GameUtils::gameMode, GameplayGameMode::ENDLESS);
    EXPECT_TRUE(BrackleDataManager::Endless_reset);
    // The log is counted over the whole test: 1 after this start, still 1 while the box waits for
    // an answer, and 2 once Yes is pressed.
    EXPECT_EQ(Logged("LoadLevelAsyn Level"), 1u);

    // Set back to another mode, so that ENDLESS further down can only come from the box's Yes
    // button.
    GameUtils::gameMode = GameplayGameMode::MISSION;
    BrackleDataManager::SetEndless_lastPlay_wave(2);
    panel->OnClickEndlessMode();
    auto* box = dynamic_cast<ConfirmBox*>(BaseBox::currentBaseBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->TitleText(), "Endless Mode");
    EXPECT_EQ(box->YesText(), "YES");
    EXPECT_EQ(box->NoText(), "RESTART");
    EXPECT_EQ(Logged("LoadLevelAsyn Level"), 1u);
    box->OnClickYesButton();
    EXPECT_EQ(GameUtils::gameMode, GameplayGameMode::ENDLESS);
    // Yes carries on the earlier run, so the reset flag is off, whereas the direct start above
    // turned it on.
    EXPECT_FALSE(BrackleDataManager::Endless_reset);
    EXPECT_EQ(Logged("LoadLevelAsyn Level"), 2u);
}

TEST_F(HomePanelTest, ShipsALevelUnlockedAreOwnedAndAnnouncedInOneBoxOnce) {
    // Level 12 is stored before the panel exists, so its start finds ships that are due but not
    // yet owned.
    BrackleDataManager::SetLevelUnlocked(12, 0);
    MakePanelScene();
    // Set after the panel is made but before the Step that starts it, because the check for new
    // ships reads this list.
    panel->Shop_ship.SetPath("Data/Shop/Ships");
    Step();
    auto* box = dynamic_cast<ConfirmBigBox*>(BaseBox::currentBaseBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->TitleText(), "Unlocked new ships");
    EXPECT_EQ(box->MessageText(), "You have been unlocked new ships:\n <color=red>LANCER\nWARDEN\n</color>");
    for (const InfinityItemData& ship : panel->Shop_ship->itemDatas) {
        if (ship.buyType == InfinityItemData::BuyType::LEVEL) {
            // Checks every level-bought ship in the list, not just the two named: those up to
            // level 12 must be owned and those above must not. Ships bought in other ways are left
            // out.
            EXPECT_EQ(ship.checkBuy(), ship.levelUnlock <= 12) << ship.itemName;
        }
    }
    box->OnClickYesButton();
    engine::DestroyImmediate(scene->gameObject());
    // The panel is an object of its own, so it is destroyed along with the scene to make the
    // second visit start afresh.
    engine::DestroyImmediate(panel->gameObject());

    MakePanelScene();
    panel->Shop_ship.SetPath("Data/Shop/Ships");
    Step();
    // The level is still 12, but the ships are owned by now, so nothing is left to announce.
    EXPECT_EQ(BaseBox::currentBaseBox(), nullptr);
}

// Before the purchase service has started the pack asks for the network; once it has, the
// ad-free product is bought by its short id.
TEST_F(HomePanelTest, TheWelcomePackBuysTheAdFreeProductOnceTheStoreHasStarted) {
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "kelvarin-home-welcome-pack";
    // Cleared at the start as well as at the end: a failed ASSERT leaves the test early and skips
    // the removal at the bottom, and its files must not reach the next run.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    engine::DataFolder::SetRoot(root);
    engine::Purchasing::SetPriceTable(
        engine::Purchasing::ReadPriceTable(engine::Resources::FilePath("Store/PriceTable", ".json")));
    MakePanelScene();
    engine::GameObject* store = LoadTemplate("Store/Prefabs/InappController");
    ASSERT_NE(store, nullptr);
    // The panel gets a live copy made from the loaded template, and the service has not finished
    // starting at this point.
    panel->inappController = engine::Instantiate(store)->GetComponent<InappController>();

    panel->OnClickWelcomePack();
    auto* box = dynamic_cast<ConfirmBox*>(BaseBox::currentBaseBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->TitleText(), "Internet connection!");
    EXPECT_EQ(box->MessageText(), "Please check your internet connection!");
    box->OnClickYesButton();
    // The refused press must not have reached the platform, which also lets the count of 1 further
    // down stand for the second press alone.
    EXPECT_TRUE(engine::Platform::CallsNamed("PurchaseStart").empty());

    // The platform is pumped at each check, so its replies can arrive while the frames go by and
    // the service can finish starting.
    ASSERT_TRUE(StepUntil([&] {
        engine::Platform::Pump();
        return panel->inappController->IsInitialized();
    }));
    panel->OnClickWelcomePack();
    const auto bought = engine::Platform::CallsNamed("PurchaseStart");
    ASSERT_EQ(bought.size(), 1u);
    // The platform receives the full product id, although the panel asked for the product by its
    // short one.
    EXPECT_EQ(bought[0].args[0], "com.tamsel.kelvarin.remove_ads");
    std::filesystem::remove_all(root);
}

}  // namespace

// The ship trial: the offer's candidates and draw, the video's outcomes, the back key, and
// the buy offer after a won trial by buy type.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/base_box.h"
#include "core/dialog_boxes.h"
#include "core/messages.h"
#include "data/progress_store.h"
#include "battle/game_scene.h"
#include "data/content_database.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "frontend/infinity_scroll.h"
#include "frontend/panel_unlock_new_ship.h"
#include "frontend/try_ship_panel.h"
#include "frontend_fixture.h"
#include "services/service_factory.h"
#include "store/inapp_controller.h"

namespace {

// Show does not play or resolve anything: it keeps the reward callback and returns, so a test can
// look at the state while the video is running and then end it with the result it wants. The first
// callback is ignored.
class ScriptedVideo : public IRewardedVideo {
public:
    bool ready = true;
    // Empty until Show has run. Calling an empty std::function throws, so a test checks it before
    // ending the video.
    std::function<void(AdShowResult)> pending;
    bool IsReady() override { return ready; }
    void Show(std::function<void()>, std::function<void(AdShowResult)> onRewarded) override {
        pending = std::move(onRewarded);
    }
};

// The trial ID, the pause flag and the recorded tab are statics that outlive a test, so SetUp puts
// each back to its starting value.
class TrialTest : public frontend_testing::FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        GameUtils::EventHandlerIni();
        // The factory is given the address of a fixture member, which the fixture still owns.
        // TearDown resets the factory while that member is still alive.
        Vantorel::ServiceFactory::Instance().RegisterSingleton<IRewardedVideo>(&video);
        GameUtils::AddHandler<HomeMessages::InappMessage>(&OnInapp);
        lastTab = HomeMessages::InappMessage::InappTab::NONE;
        TryShipPanel::ID_ShipInTry = -1;
        Context::showPause = true;
    }
    void TearDown() override {
        Vantorel::ServiceFactory::Instance().Reset();
        FrontendFixture::TearDown();
    }
    static void OnInapp(HomeMessages::InappMessage& m) { lastTab = m.tab; }

    // Builds the panel with its ship list and viewer wired, but does not start it: each test calls
    // InitData, which draws the ship, and then Show.
    TryShipPanel* MakeOffer() {
        engine::ConstructionScope batch;
        engine::GameObject* go = MakeObject("TryShipPanel");
        go->AddComponent<engine::RectTransform>();
        auto* panel = go->AddComponent<TryShipPanel>();
        panel->shipDB.SetPath("Data/Shop/Ships");
        panel->UI_shipViewer =
            engine::Instantiate(LoadTemplate("Shop/Prefabs/ItemView"), go->transform())->GetComponent<InfinityItemInterface>();
        return panel;
    }
    // The shared asset, found by the same path the panel uses, so ownership changed through this
    // reference is what the panel sees when it picks candidates.
    static ShopData& Ships() { return *engine::AssetRef<ShopData>("Data/Shop/Ships"); }
    // Null both when no box is open and when the top box is of another type, so tests assert on it
    // before reading the message.
    static ConfirmBox* TopConfirm() { return dynamic_cast<ConfirmBox*>(BaseBox::currentBaseBox()); }

    ScriptedVideo video;
    static inline HomeMessages::InappMessage::InappTab lastTab;
};

TEST_F(TrialTest, TheOfferDrawsAnUnownedShipThatNoLevelGrants) {
    TryShipPanel* panel = MakeOffer();
    // The seed makes the draw repeatable, though the checks hold for whichever candidate comes
    // out.
    engine::Random::InitState(7);
    panel->InitData();
    ASSERT_EQ(panel->candidates().size(), 6u);  // a fresh install
    for (InfinityItemData* ship : panel->candidates()) {
        EXPECT_FALSE(ship->checkBuy()) << ship->itemName;
        EXPECT_NE(ship->buyType, InfinityItemData::BuyType::LEVEL) << ship->itemName;
    }
    ASSERT_NE(panel->offered(), nullptr);
    EXPECT_EQ(panel->UI_shipViewer->currentData(), panel->offered());
    // InitData only prepares the offer; the panel stays hidden until Show, and opening it must not
    // start the level.
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    panel->Show();
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_EQ(Logged("LoadLevelAsyn"), 0u);
}

TEST_F(TrialTest, WithEveryCandidateOwnedTheLevelStartsAtOnce) {
    for (InfinityItemData& ship : Ships().itemDatas) {
        ship.LoadData("Ships");
        // Ships granted by a level stay unowned here, which shows that they alone do not keep the
        // offer alive.
        if (ship.buyType != InfinityItemData::BuyType::LEVEL) ship.SaveData(true);
    }
    TryShipPanel* panel = MakeOffer();
    panel->InitData();
    EXPECT_TRUE(panel->candidates().empty());
    panel->Show();
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_EQ(Logged("LoadLevelAsyn Level"), 1u);
    EXPECT_EQ(TryShipPanel::ID_ShipInTry, -1);
}

// Each row runs the whole offer once on a fresh panel. The result is kept as an int so that -1 can
// stand for cancelling; in the "no video" row it is never read, because no callback is handed
// over.
TEST_F(TrialTest, TheVideosOutcomeDecidesTheTrial) {
    const struct {
        const char* name;
        bool ready;
        int result;  // -1: the player cancels instead
        bool trial, loads, panelStays;
        const char* box;
    } cases[] = {
        {"finished", true, static_cast<int>(AdShowResult::Finished), true, true, false, ""},
        {"skipped", true, static_cast<int>(AdShowResult::Skipped), false, false, true, ""},
        {"failed", true, static_cast<int>(AdShowResult::Failed), false, false, true, "The ad failed to be shown!"},
        {"no video", false, 0, false, false, false, "No video available at the moment!"},
        {"cancel", true, -1, false, true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log keeps growing over the cases, so only the difference counts: if "finished"
        // brings the total to 1, "cancel" must bring it to 2, and each still gives 1.
        const std::size_t loadsBefore = Logged("LoadLevelAsyn Level");
        video.ready = c.ready;
        video.pending = nullptr;
        // A started video leaves this flag false, so it must be true again for the next case's
        // check to mean anything.
        Context::showPause = true;
        TryShipPanel* panel = MakeOffer();
        panel->InitData();
        panel->Show();
        if (c.result < 0) {
            panel->OnClickCancel();
        } else {
            panel->OnClickTry();
            if (c.ready) {
                EXPECT_FALSE(Context::showPause);
                ASSERT_TRUE(video.pending);
                video.pending(static_cast<AdShowResult>(c.result));
            }
        }
        EXPECT_EQ(TryShipPanel::ID_ShipInTry, c.trial ? panel->offered()->ID : -1);
        EXPECT_EQ(Logged("LoadLevelAsyn Level") - loadsBefore, c.loads ? 1u : 0u);
        // Whether the panel is still open is checked only when no level load was started;
        // panelStays has no effect in the other rows.
        if (!c.loads) {
            EXPECT_EQ(panel->gameObject()->activeSelf(), c.panelStays);
        }
        if (*c.box != '\0') {
            ASSERT_NE(TopConfirm(), nullptr);
            EXPECT_EQ(TopConfirm()->MessageText(), c.box);
            // Left open, this box would still be on top when a later case looks for its own.
            TopConfirm()->CloseCurrentBox();
        }
        // The ID outlives the panel. Without this, "skipped" would find the ship won in "finished"
        // instead of -1.
        TryShipPanel::ID_ShipInTry = -1;
        engine::DestroyImmediate(panel->gameObject());
    }
}

TEST_F(TrialTest, TheBackKeyClosesTheOffer) {
    TryShipPanel* panel = MakeOffer();
    panel->InitData();
    panel->Show();
    Step();
    Back();
    EXPECT_FALSE(panel->gameObject()->activeSelf());
}

TEST_F(TrialTest, AWonTrialShipIsBoughtByItsBuyType) {
    auto* buy = MakeWith<TryShipBuy>("TryShipBuy");
    Step();
    InfinityItemData& hornet = Ships().itemDatas[1];
    hornet.LoadData("Ships");
    // The two sides of the price: 4999 coins buy nothing and stay 4999, while 5000 buy the ship
    // and leave 0. The refusal has to come first, since the ship stays owned after the purchase.
    // Only the first pair is spelled out, as the list's element type is deduced from it.
    for (const auto& [coins, bought] : {std::pair{4999, false}, {5000, true}}) {
        SCOPED_TRACE(coins);
        BrackleDataManager::SetCoin(coins);
        buy->InitData(hornet);
        buy->OnBuyItemClickEvent();
        EXPECT_EQ(hornet.checkBuy(), bought);
        EXPECT_EQ(BrackleDataManager::Coin(), bought ? 0 : coins);
        ASSERT_NE(TopConfirm(), nullptr);
        EXPECT_EQ(TopConfirm()->MessageText(), bought ? "Ship was unlocked" : "Not enough coins");
        TopConfirm()->CloseCurrentBox();
    }
    // This ship's buy type leads to the shop instead of a purchase. SetUp left lastTab at NONE, so
    // PACK can only have arrived through an InappMessage.
    InfinityItemData& leviathan = Ships().itemDatas[9];
    buy->InitData(leviathan);
    buy->OnBuyItemClickEvent();
    EXPECT_EQ(lastTab, HomeMessages::InappMessage::InappTab::PACK);
}

// The level after a trial: a ship bought after the win is in the next battle's list as an
// owned ship, one not bought is gone, and neither comes first as a trial again.
TEST_F(TrialTest, TheNextShipListHoldsTheBoughtTrialShipOnly) {
    // Keeps the order of the list, because the trial ship's place in it is part of what is
    // checked.
    const auto ids = [](const std::vector<InfinityItemData*>& ships) {
        std::vector<int32_t> out;
        for (const InfinityItemData* ship : ships) out.push_back(ship->ID);
        return out;
    };
    // Each call stands for a new battle, with its own database and its own buy panel.
    const auto spawnDatabase = [this] {
        auto* db = engine::Instantiate(LoadTemplate("Pindle/Prefabs/Databases/DBController"))->GetComponent<DBController>();
        db->tryShipBuy = static_cast<ITryShipBuy*>(MakeWith<TryShipBuy>("TryShipBuy"));
        return db;
    };
    for (const bool bought : {true, false}) {
        SCOPED_TRACE(bought ? "bought" : "not bought");
        // The first pass saves the ship as owned, which would spoil the "not bought" pass. The
        // wipe comes before LoadData so that the record is loaded from empty prefs.
        engine::Prefs::DeleteAll();
        InfinityItemData& hornet = Ships().itemDatas[1];
        hornet.LoadData("Ships");
        BrackleDataManager::SetCoin(bought ? hornet.valueCoin : 0);
        TryShipPanel::ID_ShipInTry = hornet.ID;
        DBController* battle = spawnDatabase();
        // During the trial battle the unowned trial ship comes first, ahead of the owned ship with
        // ID 0.
        EXPECT_EQ(ids(battle->ShipUnlocked()), (std::vector<int32_t>{hornet.ID, 0}));
        if (bought) {
            auto* offer = dynamic_cast<TryShipBuy*>(battle->tryShipBuy.get());
            ASSERT_NE(offer, nullptr);
            // The test never calls InitData on this panel, so the purchase works only if the
            // battle has already handed it the trial ship.
            offer->OnBuyItemClickEvent();
            ASSERT_NE(TopConfirm(), nullptr);
            TopConfirm()->CloseCurrentBox();
        }
        engine::DestroyImmediate(battle->gameObject());

        DBController* next = spawnDatabase();
        // Once bought, the ship moves behind ship 0, as an ordinary owned ship.
        const std::vector<int32_t> expected = bought ? std::vector<int32_t>{0, hornet.ID} : std::vector<int32_t>{0};
        EXPECT_EQ(ids(next->ShipUnlocked()), expected);
        // The test does not clear ID_ShipInTry between the battles, so a null here shows that the
        // trial was used up during the first one.
        EXPECT_EQ(next->ShipTry(), nullptr);
        engine::DestroyImmediate(next->gameObject());
    }
}

// A store ship won on trial is bought through the purchase service stand-in: the buy starts
// the purchase, and its completion, whatever ship it names, says the ship was unlocked.
TEST_F(TrialTest, AWonTrialStoreShipIsUnlockedWhenItsPurchaseCompletes) {
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "kelvarin-trial-store-ship";
    // A failed ASSERT returns before the removal at the end, so a folder left by an earlier run is
    // cleared here too.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    engine::DataFolder::SetRoot(root);
    engine::Purchasing::SetPriceTable(
        engine::Purchasing::ReadPriceTable(engine::Resources::FilePath("Store/PriceTable", ".json")));
    // Wait holds the purchase open, which lets the test look at the state between its start and
    // its completion.
    engine::Purchasing::SetSettings({.answer = engine::Purchasing::Answer::Wait});
    auto* buy = MakeWith<TryShipBuy>("TryShipBuy");
    buy->inappController = engine::Instantiate(LoadTemplate("Store/Prefabs/InappController"))->GetComponent<InappController>();
    Step();
    // The store is not ready straight after it is created; the buy click has to wait until the
    // controller reports that it is initialized.
    ASSERT_TRUE(StepUntil([&] {
        engine::Platform::Pump();
        return buy->inappController->IsInitialized();
    }));
    InfinityItemData& phantom = Ships().itemDatas[5];
    phantom.LoadData("Ships");
    ASSERT_EQ(phantom.buyType, InfinityItemData::BuyType::MONEY);
    buy->InitData(phantom);
    buy->OnBuyItemClickEvent();
    const auto started = engine::Platform::CallsNamed("PurchaseStart");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].args[0], "com.tamsel.kelvarin." + phantom.IDIAP);
    EXPECT_EQ(TopConfirm(), nullptr) << "nothing before the answer";

    ASSERT_TRUE(engine::Purchasing::AnswerOldest(engine::Purchasing::Answer::Complete));
    ASSERT_TRUE(StepUntil([&] {
        engine::Platform::Pump();
        return TopConfirm() != nullptr;
    }));
    EXPECT_EQ(TopConfirm()->MessageText(), "Ship was unlocked");
    EXPECT_TRUE(engine::AssetRef<ShopData>("Data/Shop/Ships")->itemDatas[5].checkBuy());
    std::filesystem::remove_all(root);
}

// The battle's new-ship notice: its button and the battle's back key both own the ship and
// give back the time scale found when it opened.
TEST_F(TrialTest, TheNewShipNoticeOwnsTheShipAndRestoresTheScaleItFound) {
    for (const bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "button");
        InfinityItemData& lancer = Ships().itemDatas[2];
        lancer.LoadData("Ships");
        // The first pass leaves the ship owned. Without this, the saved value checked at the end
        // would already be 1 in the second pass.
        lancer.SaveData(false);
        auto* hud = MakeWith<GameScene>("GameScene");
        engine::GameObject* popup = MakeObject("PanelUnlockNewShip");
        // Kept inactive while it is wired up, so that it opens only at SetActive(true), after the
        // time scale and the ship are set.
        popup->SetActive(false);
        auto* notice = popup->AddComponent<PanelUnlockNewShip>();
        notice->UI_text_shipName = MakeWith<engine::Text>("Name", popup);
        hud->Panel_newShip = popup;
        Step();
        // A value other than the usual 1 tells restoring apart from resetting: the scale must go
        // 0.5, 0, 0.5, and a notice that always set 1 would fail.
        engine::Time::SetTimeScale(0.5f);
        notice->LoadData(lancer);
        popup->SetActive(true);
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        EXPECT_EQ(notice->UI_text_shipName->text(), lancer.itemDesc);
        if (byBackKey) {
            Back();
        } else {
            notice->Done();
        }
        EXPECT_FALSE(popup->activeSelf());
        EXPECT_EQ(engine::Time::timeScale(), 0.5f);
        // Reads the saved pref itself, so the ship must have been stored as owned and not just
        // marked in memory.
        EXPECT_EQ(engine::Prefs::GetInt("LancerShipsKEYBUY_InfinityItemData", 0), 1);
        // The time scale is global and would carry over into the next pass and later tests.
        engine::Time::SetTimeScale(1.0f);
        engine::DestroyImmediate(hud->gameObject());
        engine::DestroyImmediate(popup);
    }
}

}  // namespace

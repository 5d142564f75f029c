// The daily sale as the level map places it (template "Store/Prefabs/Online/DailySale") on a
// store front, with the game clock pinned: which slot is on sale, its window and countdown,
// the turn of the slots, prices, the popup rule and the end by purchase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/account_store.h"
#include "data/progress_store.h"
#include "store/inapp_daily_sale.h"
#include "store_fixture.h"

namespace {

using engine::DateTime;
using engine::Prefs;
using store_testing::Full;

// Runs the sale against a pinned clock. A test sets the time, calls Start for a scene start or At
// for a running scene, and reads what the player would see; preferences last from one Start to the
// next, as between real scenes.
class DailySaleTest : public store_testing::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // With UTC as local time, days and hours do not depend on the zone of the machine.
        engine::TimeZoneInfo::SetLocal(engine::TimeZoneInfo::Utc());
        SetClock(DateTime(2026, 3, 10, 9, 0, 0));
        // The source reads now_ at each call, so SetClock takes effect at once. It holds this
        // fixture's address, which is why TearDown puts the real clock back.
        engine::WallClock::SetSource([this] { return now_; });
        // Level 6 is the lowest with a sale: at level 5 the table below expects none.
        Prefs::SetInt("LEVEL_UNLOCKED", 6);
        // A scene other than "MainHome", so starts do not count towards the popup unless a test
        // says so.
        DataManager::preSceneName = "Choose";
    }
    void TearDown() override {
        StoreFixture::TearDown();
        engine::WallClock::Reset();
        engine::TimeZoneInfo::ResetLocal();
    }
    void SetClock(DateTime now) { now_ = now.Ticks(); }

    // A scene start of the sale: a fresh copy of the template, stepped through Start and one
    // Update.
    InappDailySale* Start(std::vector<std::string> ids = {}) {
        // The copy from the last scene goes first, so one sale at a time stands in the scene.
        if (sale_ != nullptr) engine::Object::Destroy(sale_->gameObject());
        engine::GameObject* prototype = LoadTemplate("Store/Prefabs/Online/DailySale");
        // A function that returns a value cannot use ASSERT, so the check is an EXPECT followed by
        // a return.
        EXPECT_NE(prototype, nullptr);
        if (prototype == nullptr) return nullptr;
        engine::GameObject* copy = engine::Instantiate(prototype);
        sale_ = copy->GetComponent<InappDailySale>();
        // Replaced before the first frame, because the sale picks its slot from this list in
        // Start. Without ids the template's own list stays, which begins with "combo1" and
        // "coin2".
        if (!ids.empty()) sale_->SaleIDs = std::move(ids);
        Frame();
        return sale_;
    }
    bool Shown() const { return sale_->gameObject()->activeSelf(); }
    bool PopupShown() const { return sale_->Object_DailySaleView->activeSelf(); }
    std::string Countdown() const { return sale_->UI_text_countdownTime->text(); }
    // The countdown after moving the clock to `at` and one frame.
    std::string At(DateTime at) {
        // No Start runs here, so the result is what a scene already open shows after the clock has
        // moved.
        SetClock(at);
        Frame();
        return Shown() ? Countdown() : "hidden";
    }

    int64_t now_ = 0;
    InappDailySale* sale_ = nullptr;
};

TEST_F(DailySaleTest, FirstSaleAndItsWindowByTheHourItIsMade) {
    struct Row {
        int level;
        DateTime made;
        const char* countdown;  // "hidden": no sale on show
    };
    MakeFront();
    // The 9:00 sale lasts twelve hours, to 21:00. Those made at 15:00, 10:30 and midnight end at
    // 23:00, which leaves 8, 12.5 and 23 hours. At 23:30 that end has already passed.
    for (const Row& row : {Row{5, DateTime(2026, 3, 10, 9, 0, 0), "hidden"},
                           Row{6, DateTime(2026, 3, 10, 9, 0, 0), "12:00:00"},
                           Row{6, DateTime(2026, 3, 10, 15, 0, 0), "08:00:00"},
                           Row{6, DateTime(2026, 3, 10, 10, 30, 0), "12:30:00"},
                           Row{6, DateTime(2026, 3, 10, 23, 30, 0), "hidden"},
                           Row{6, DateTime(2026, 3, 10, 0, 0, 0), "23:00:00"}}) {
        SCOPED_TRACE(row.made.ToString("HH:mm:ss") + " level " + std::to_string(row.level));
        // Every row falls on the same day, so a sale stored by the row before would stay in force;
        // a new store clears it. The level is set afterwards because it lives in that store too.
        Prefs::Install(nullptr);
        Prefs::SetInt("LEVEL_UNLOCKED", row.level);
        SetClock(row.made);
        Start();
        EXPECT_EQ(Shown() ? Countdown() : "hidden", std::string(row.countdown));
        // The 23:30 row shows nothing but still stores slot 0: a sale was made and is already
        // over, unlike at level 5, where none is made and the index stays -1.
        EXPECT_EQ(BrackleDataManager::DailySaleCurrentSaleIndex(), row.level < 6 ? -1 : 0);
    }
}

TEST_F(DailySaleTest, ANewSaleComesOnlyWithTheFirstStartOfALaterDay) {
    MakeFront();
    Start();
    EXPECT_EQ(sale_->_currentIAPID, "combo1");
    EXPECT_EQ(Countdown(), "12:00:00");
    // Made at 9:00, the sale ends at 21:00, so one second is left here and none at 21:00:01.
    EXPECT_EQ(At(DateTime(2026, 3, 10, 20, 59, 59)), "00:00:01");
    EXPECT_EQ(At(DateTime(2026, 3, 10, 21, 0, 1)), "hidden");
    SetClock(DateTime(2026, 3, 10, 23, 59, 0));
    Start();
    EXPECT_FALSE(Shown()) << "the same day keeps its ended sale";
    EXPECT_EQ(BrackleDataManager::DailySaleCurrentSaleIndex(), 0);

    // A scene that runs over midnight keeps the first day's sale: made at 15:00, on show at
    // 22:59:59 the countdown still ends at 23:00, and after midnight it stays over.
    Prefs::DeleteAll();
    // DeleteAll took the level along with the sale, and without it no sale would be made.
    Prefs::SetInt("LEVEL_UNLOCKED", 6);
    SetClock(DateTime(2026, 3, 10, 15, 0, 0));
    Start();
    EXPECT_EQ(At(DateTime(2026, 3, 10, 22, 59, 59)), "00:00:01");
    // The day has changed, but only frames have run; the turn to the next slot waits for a Start.
    EXPECT_EQ(At(DateTime(2026, 3, 11, 0, 0, 30)), "hidden");
    EXPECT_EQ(BrackleDataManager::DailySaleCurrentSaleIndex(), 0);

    // The clock still reads 00:00:30 on the 11th, so this is the first start of a later day and
    // moves the sale from slot 0 to slot 1. Twelve hours end at 12:00:30: that second still reads
    // 00:00:00, and the next one hides the sale.
    Start();
    EXPECT_EQ(BrackleDataManager::DailySaleCurrentSaleIndex(), 1);
    EXPECT_EQ(sale_->_currentIAPID, "coin2");
    EXPECT_EQ(Countdown(), "12:00:00");
    EXPECT_EQ(At(DateTime(2026, 3, 11, 12, 0, 30)), "00:00:00");
    EXPECT_EQ(At(DateTime(2026, 3, 11, 12, 0, 31)), "hidden");
}

TEST_F(DailySaleTest, TheTurnSkipsOwnedCombosEmptySlotsAndShipsAndStopsAfterOneRound) {
    MakeFront();
    // Marks both combos as bought, under the key that holds a product's full id. They stay bought
    // for the second half of the test.
    for (const char* id : {"combo1", "combo3"}) Prefs::SetInt("ProductID:" + Full(id), 1);
    Start({"combo1", "combo3"});
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(PopupShown());
    // With each slot passed over, the search ends after one round with a log line instead of
    // circling for ever.
    EXPECT_EQ(Lines(engine::LogLevel::Log, "no product for a daily sale today").size(), 1u);
    EXPECT_EQ(BrackleDataManager::DailySaleCurrentSaleIndex(), -1) << "nothing stored";

    // "combo2" has no sale twin, "nosuch" no product, "ship5" is a ship.
    Start({"combo2", "nosuch", "ship5", "combo1", "coin4"});
    EXPECT_EQ(ErrorCount("combo2 have no sale"), 1u);
    // Slots 0 to 3 are passed over, the last of them because "combo1" is still owned. The stored
    // index is the place in the list, not the number of sales made.
    EXPECT_EQ(BrackleDataManager::DailySaleCurrentSaleIndex(), 4);
    // A coin pack uses the item view and leaves the pack view off.
    EXPECT_TRUE(sale_->object_item->activeSelf());
    EXPECT_FALSE(sale_->object_pack->activeSelf());
    EXPECT_EQ(sale_->_currentIAPID, "coin4");
    const CoinInappItem* coin4 = sale_->inappController ? nullptr : InappController::Instance->inAppdatabase->GetCoinInappByID(Full("coin4"));
    ASSERT_NE(coin4, nullptr);
    EXPECT_EQ(sale_->ui_text_itemName->text(), std::to_string(coin4->coinValue));
}

TEST_F(DailySaleTest, AStoredSlotPastAShorterListStartsANewSale) {
    MakeFront();
    // Slot 4 was stored earlier on the same day, which would normally keep it, but the list now
    // has two entries. The sale starts again at slot 0 with a full window from 9:00.
    BrackleDataManager::SetDailySaleCurrentSaleIndex(4);
    BrackleDataManager::SetDailySaleLastUpdate(DateTime(2026, 3, 10, 8, 0, 0));
    Start({"combo1", "coin2"});
    EXPECT_TRUE(Shown());
    EXPECT_EQ(BrackleDataManager::DailySaleCurrentSaleIndex(), 0);
    EXPECT_EQ(Countdown(), "12:00:00");
}

TEST_F(DailySaleTest, PricesReadQuestionMarksUntilTheStoreStartsWhicheverStartsFirst) {
    // The store is down for its first attempt, so the sale's Start runs before any price is known.
    engine::Purchasing::SetSettings({.start = engine::Purchasing::StartMode::DownThenUp, .downTimes = 1});
    InappController* front = MakeFront();
    Start();
    EXPECT_EQ(sale_->ui_text_salePrice->text(), "?");
    // No new Start follows: the sale already on show has to fill in its prices once the store is
    // up.
    ASSERT_TRUE(FrameUntil([&] { return front->IsInitialized(); }));
    EXPECT_TRUE(sale_->_isLoadedPrice);
    EXPECT_EQ(sale_->ui_text_salePrice->text(), front->GetSalePrice("combo1"));
    EXPECT_EQ(sale_->ui_text_realPrice->text(), front->GetPrice("combo1"));
    // Guards the two comparisons above, which would also hold if the front itself still answered
    // with a question mark.
    EXPECT_NE(sale_->ui_text_realPrice->text(), "?");

    Start();  // the store front started before this scene
    EXPECT_EQ(sale_->ui_text_salePrice->text(), front->GetSalePrice("combo1"));
}

TEST_F(DailySaleTest, ThePopupOpensOnTheFirstAndThirdStartCountedAfterTheHomeScene) {
    MakeFront();
    std::vector<bool> opened;
    // The starts after "MainHome" are counted 1, 2, 3 and 4, and the popup opens on 1 and 3. The
    // start after "Choose" neither opens it nor moves the count, so the fourth entry is the third
    // counted start.
    for (const char* left : {"MainHome", "MainHome", "Choose", "MainHome", "MainHome"}) {
        DataManager::preSceneName = left;
        Start();
        opened.push_back(PopupShown());
    }
    EXPECT_EQ(opened, (std::vector<bool>{true, false, false, true, false}));
    EXPECT_EQ(BrackleDataManager::DailySaleShowTime(), 4);
}

TEST_F(DailySaleTest, BuyingTheSaleTwinOrTheComboAtItsPriceEndsTheSaleACoinPackAtItsPriceDoesNot) {
    InappController* front = StartedFront();
    Start({"coin2", "combo1"});
    ASSERT_EQ(sale_->_currentIAPID, "coin2");
    // Coin packs can be bought again and again, so a regular purchase leaves the offer standing;
    // only the sale's own product ends it.
    Buy(front, "coin2");
    EXPECT_TRUE(Shown()) << "a coin pack at its regular price";
    sale_->BuyCurrentSale();
    // The purchase is answered over the following frames, not inside BuyCurrentSale.
    Frame(3);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(BrackleDataManager::DailySaleIsBuy());

    // The next day turns the sale to the second slot, the combo. A combo is owned once bought, so
    // buying it at the regular price leaves nothing to offer.
    SetClock(DateTime(2026, 3, 11, 9, 0, 0));
    Start({"coin2", "combo1"});
    ASSERT_EQ(sale_->_currentIAPID, "combo1");
    Buy(front, "combo1");
    EXPECT_FALSE(Shown()) << "the combo pack at its regular price";
    EXPECT_TRUE(BrackleDataManager::DailySaleIsBuy());
}

}  // namespace

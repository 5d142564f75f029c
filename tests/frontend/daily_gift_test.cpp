// The daily login gift through its shipped template: the day rule over a pinned clock, the
// claims and their grants, the tiles, the Get button, the box mode once the list is used up,
// and the back key.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/dialog_boxes.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "frontend/box_panel2.h"
#include "frontend/daily_gift_panel.h"
#include "frontend_fixture.h"

namespace {

using engine::DateTime;

// Drives the daily gift panel through its shipped template while the test sets the clock, then
// compares the store, coin balance, message and tiles with what the date should give. A test
// prepares earlier claims, either by a real claim or by writing the store, opens the panel at a
// chosen time and claims through it. The stored index, claimed flag and timestamp decide the next
// reward, so each test arranges those before opening. The later tests use up the seven entries and
// check the box that takes the tiles' place. Noon leaves room to move some hours without changing
// the date.
const DateTime kDay(2026, 3, 10, 12, 0, 0);

// The ship catalogue with its owned flags loaded.
ShopData* Ships() {
    // Keeps only the raw pointer, so it relies on the loaded asset outliving the handle that Load
    // returns.
    ShopData* ships = engine::Resources::Load<ShopData>("Data/Shop/Ships").get();
    ships->LoadShopData();
    return ships;
}
SelectItemType* Item(std::string_view path) { return engine::Resources::Load<SelectItemType>(path).get(); }

// Writes a claim of `index` at `at` straight into the store.
void Claimed(int index, DateTime at) {
    // Skips the panel, so nothing is granted and no message opens. Only this index gets its flag,
    // yet a claim of 5 is enough for six R tiles: the earlier days need no flags of their own.
    LWDataManager::SetLastDayRewardIndex(index);
    LWDataManager::SetGetRewarded(index, true);
    LWDataManager::WriteTimestamp(at);
}

// The members are public because the set-up lambdas in the case table call ClaimAt from outside
// the class.
class DailyGiftTest : public frontend_testing::FrontendFixture {
public:
    void SetUp() override {
        FrontendFixture::SetUp();
        GameUtils::EventHandlerIni();
        // Starts from a zero balance, so a test may compare Coin() directly, as the back key test
        // does with 500.
        BrackleDataManager::SetCoin(0);
    }
    // The shipped template loads, copies and runs without an error line.
    void TearDown() override {
        // Checked before the base fixture is torn down. A test that provokes an error on purpose
        // has to clear the console itself before it ends.
        EXPECT_EQ(Lines(engine::LogLevel::Error), std::vector<std::string>{});
        FrontendFixture::TearDown();
    }

    // The panel switched on at `now` (made on first use, else switched off and on again).
    DailyGiftPanel* Open(DateTime now) {
        // The clock moves first, so that the panel works out its day from the new time when it is
        // switched on.
        SetNow(now);
        if (DailyGiftPanel::instance) DailyGiftPanel::instance->gameObject()->SetActive(false);
        DailyGiftPanel* panel = DailyGiftPanel::Setup();
        EXPECT_NE(panel, nullptr);
        Step();
        return panel;
    }
    // One claim through the panel at `at`, its message box closed.
    bool ClaimAt(DateTime at) {
        // Opens the panel again even when it is already showing, so every claim starts from a
        // fresh show at that time.
        const bool began = Open(at)->OnClickReward();
        // The text has to be read before the loop below closes the boxes. It becomes empty when no
        // box is open or the top one is not a ConfirmBox.
        message = TopConfirm() ? TopConfirm()->MessageText() : "";
        while (BaseBox::currentBaseBox() != nullptr) BaseBox::currentBaseBox()->CloseCurrentBox();
        return began;
    }
    static ConfirmBox* TopConfirm() { return dynamic_cast<ConfirmBox*>(BaseBox::currentBaseBox()); }
    // One letter per tile: R rewarded, T rewarded today, W waiting, C cannot; "" when the tiles
    // are hidden.
    static std::string Tiles(DailyGiftPanel* panel) {
        if (!panel->itemContainer->gameObject()->activeSelf()) return "";
        std::string letters;
        for (const auto& tile : panel->_dailyItems) {
            const std::string& name = tile->gameObject()->name();
            // The state is read from the tile object's name, which must match exactly. Any other
            // name falls through to C.
            letters += name == "UIRewared" ? 'R' : name == "UIRewarToday" ? 'T' : name == "UIwaitReward" ? 'W' : 'C';
        }
        return letters;
    }
    // Text from the latest ClaimAt, overwritten by each call.
    std::string message;
};

struct DailyCase {
    const char* name;
    // May be null, as in the first row, when the case starts from the store as it is.
    std::function<void(DailyGiftTest&)> before;  // earlier claims and set-up
    DateTime now;                                // the claim's time
    // Index into the prize list, counted from 0, so 1 is the tile of the second day.
    int today;
    // Whether OnClickReward reports a started claim. It can be true with nothing granted, as in
    // the row whose prize has no item.
    bool began;
    // Coins gained by this claim alone, not the balance.
    int coins;
    std::string message;
    std::string tiles;  // after the claim
    bool get;           // Get button interactable after the claim
};

// GoogleTest finds this overload by argument type and prints the case's name in failures instead
// of its raw bytes.
void PrintTo(const DailyCase& c, std::ostream* os) { *os << c.name; }

class DailyGiftTable : public DailyGiftTest, public ::testing::WithParamInterface<DailyCase> {};

TEST_P(DailyGiftTable, TodayGrantsMessageTilesAndGet) {
    const DailyCase& c = GetParam();
    // Calling an empty std::function throws, so rows without set-up are skipped here.
    if (c.before) c.before(*this);
    // Taken after the set-up, whose own claim may already have paid. In ClaimThenSameDay the
    // set-up earns 500 and the tested claim must add 0.
    const int coins = BrackleDataManager::Coin();
    DailyGiftPanel* panel = Open(c.now);
    EXPECT_EQ(DailyGiftPanel::TodayReward(), c.today);
    message.clear();
    EXPECT_EQ(ClaimAt(c.now), c.began);
    EXPECT_EQ(BrackleDataManager::Coin() - coins, c.coins);
    EXPECT_EQ(message, c.message);
    // The pointer from the first Open still holds, because ClaimAt switches the same panel off and
    // on instead of making a new one.
    EXPECT_EQ(Tiles(panel), c.tiles);
    EXPECT_EQ(panel->buttonGet->interactable(), c.get);
    // Holds for every row: after a paid claim, a refused one and one that granted nothing.
    EXPECT_FALSE(panel->IsNewReward());
}

// Built from kDay, which must stay defined above it in this file so that it is initialised first.
const DateTime kYesterday = kDay.AddDays(-1);

// The day follows the calendar date, not elapsed hours: a claim at 23:59 allows the next at 00:01,
// two minutes later. Ten days away still advance by one entry, from 0 to 1, and a clock set back
// stays on the claimed entry and pays nothing. An event entry grants its ship, or coins when the
// ship is already owned.
INSTANTIATE_TEST_SUITE_P(
    Days, DailyGiftTable,
    ::testing::Values(
        DailyCase{"FirstStart", nullptr, kDay, 0, true, 500, "You have received 500 coins", "TCCCCCC", false},
        DailyCase{"ClaimThenSameDay", [](DailyGiftTest& t) { t.ClaimAt(kDay.AddHours(-4)); }, kDay, 0, false, 0, "",
                  "TCCCCCC", false},
        DailyCase{"At2359Then0001", [](DailyGiftTest& t) { t.ClaimAt(DateTime(2026, 3, 9, 23, 59, 0)); },
                  DateTime(2026, 3, 10, 0, 1, 0), 1, true, 0, "You have received 2 POWER UP", "RTCCCCC", false},
        DailyCase{"TenDaysAway", [](DailyGiftTest& t) { t.ClaimAt(kDay.AddDays(-10)); }, kDay, 1, true, 0,
                  "You have received 2 POWER UP", "RTCCCCC", false},
        DailyCase{"ClockSetBackADay", [](DailyGiftTest& t) { t.ClaimAt(kDay); }, kYesterday, 0, false, 0, "",
                  "TCCCCCC", false},
        DailyCase{"ClockSetBackEarlierThatDay", [](DailyGiftTest& t) { t.ClaimAt(kDay); }, kDay.AddHours(-5), 0,
                  false, 0, "", "TCCCCCC", false},
        DailyCase{"EventTwoWithLeviathanOwned",
                  [](DailyGiftTest&) {
                      // Marks the ship as owned, so entry 6 pays 150000 coins instead of the ship.
                      Ships()->itemDatas[DailyGiftPanel::kLeviathanPosition].SaveData(true);
                      Claimed(5, kYesterday);
                  },
                  kDay, 6, true, 150000, "You have received 150000 coins", "RRRRRRT", false},
        DailyCase{"EventOneWithoutTempest", [](DailyGiftTest&) { Claimed(3, kYesterday); }, kDay, 4, true, 0,
                  "You have received ship TEMPEST", "RRRRTCC", false},
        DailyCase{"EventOneWithTempest",
                  [](DailyGiftTest&) {
                      Ships()->itemDatas[DailyGiftPanel::kTempestPosition].SaveData(true);
                      Claimed(3, kYesterday);
                  },
                  kDay, 4, true, 15000, "You have received 15000 coins", "RRRRTCC", false},
        DailyCase{"ItemWithoutItem",
                  [](DailyGiftTest&) {
                      // Empties the item of entry 1 in the loaded database, relying on the panel
                      // reading that same object. The claim must still go through, without a
                      // message.
                      engine::Resources::Load<DailyLoginDatabase>("Data/Daily/DailyLoginDatabase")
                          ->prizeList[1]
                          .additionItem = engine::AssetRef<SelectItemType>();
                      Claimed(0, kYesterday);
                  },
                  kDay, 1, true, 0, "", "RTCCCCC", false}),
    [](const ::testing::TestParamInfo<DailyCase>& info) { return std::string(info.param.name); });

TEST_F(DailyGiftTest, ItemsAndShipsReachTheStoreAndTheClaimIsRecordedInOneSave) {
    Claimed(0, kYesterday);
    SelectItemType* booster = Item("Data/Items/Booster");
    // Compared as a difference, so the test does not depend on the amount the store starts with.
    const int before = booster->Amount();
    ASSERT_TRUE(ClaimAt(kDay));
    EXPECT_EQ(booster->Amount(), before + 2);
    EXPECT_EQ(LWDataManager::GetLastDayRewardIndex(), 1);
    EXPECT_TRUE(LWDataManager::IsGetRewarded(1));
    EXPECT_EQ(LWDataManager::ReadTimestamp(DateTime()), kDay);

    // Writes a claim dated yesterday over the one just made, which frees the same day for another
    // claim, now of entry 4.
    Claimed(3, kYesterday);
    ASSERT_TRUE(ClaimAt(kDay));
    // Ships() loads the owned flags again first, so this reads what reached the store and not a
    // flag left in memory.
    EXPECT_TRUE(Ships()->itemDatas[DailyGiftPanel::kTempestPosition].checkBuy());
}

TEST_F(DailyGiftTest, TheTilesShowTheirRewardsAndTheOwnedEventShipsTheirCoins) {
    Ships()->itemDatas[DailyGiftPanel::kLeviathanPosition].SaveData(true);
    DailyGiftPanel* panel = Open(kDay);
    // Fatal, because the lines below index up to tile 6.
    ASSERT_EQ(panel->_dailyItems.size(), 7u);
    const auto& tiles = panel->_dailyItems;
    EXPECT_EQ(tiles[0]->itemNumText->text(), "x 500");
    EXPECT_EQ(tiles[0]->dayCountText->text(), "Day 1");
    EXPECT_EQ(tiles[2]->itemNumText->text(), "x 1000");
    // Tempest not owned: the event layout with its text.
    EXPECT_TRUE(tiles[4]->Panel_QuestThing->activeSelf());
    EXPECT_EQ(tiles[4]->questText->text(), "TEMPEST");
    // Leviathan owned: coins in the normal layout, highlighted.
    EXPECT_TRUE(tiles[6]->Panel_normalThing->activeSelf());
    EXPECT_FALSE(tiles[6]->Panel_QuestThing->activeSelf());
    // Coins that replace an owned ship are written without the space that the ordinary tiles have
    // ("x 500").
    EXPECT_EQ(tiles[6]->itemNumText->text(), "x150000");
    EXPECT_TRUE(tiles[6]->highlightImage->gameObject()->activeSelf());
    EXPECT_EQ(tiles[6]->itemImage->sprite(), panel->_spriteCoin.get());
}

TEST_F(DailyGiftTest, ADayThatTurnsWhileThePanelIsOpenShowsTheNextTileWithinASecond) {
    ASSERT_TRUE(ClaimAt(DateTime(2026, 3, 10, 23, 59, 59)));
    DailyGiftPanel* panel = DailyGiftPanel::instance.get();
    EXPECT_EQ(Tiles(panel), "TCCCCCC");
    // Only the clock moves and the panel is not opened again, so it has to notice the new date by
    // itself.
    SetNow(DateTime(2026, 3, 11, 0, 0, 0));
    Step(61);  // one second at 60 frames a second, and one more frame
    EXPECT_EQ(Tiles(panel), "RWCCCCC");
    EXPECT_TRUE(panel->buttonGet->interactable());
}

TEST_F(DailyGiftTest, TheBackKeyClaimsAndStaysThenLeaves) {
    DailyGiftPanel* panel = Open(kDay);
    // False means the key did not leave the panel. This first press takes the 500 coins, and the
    // second leaves without paying again.
    EXPECT_FALSE(panel->OnPressEscape());
    EXPECT_EQ(BrackleDataManager::Coin(), 500);
    EXPECT_TRUE(panel->OnPressEscape());
    EXPECT_EQ(BrackleDataManager::Coin(), 500);
}

TEST_F(DailyGiftTest, IsNewRewardReadsOnlyTheStoreAndTheClock) {
    SetNow(kDay);
    // A bare panel: no list, no template.
    DailyGiftPanel* panel = MakeWith<DailyGiftPanel>("Daily");
    EXPECT_TRUE(panel->IsNewReward());
    Claimed(0, kDay);
    EXPECT_FALSE(panel->IsNewReward());
    SetNow(kDay.AddDays(1));
    EXPECT_TRUE(panel->IsNewReward());
}

TEST_F(DailyGiftTest, JumpViewScrollsToTodayInFloatingPoint) {
    Claimed(2, kYesterday);  // today 3 of 7: 1 - 3/7
    DailyGiftPanel* panel = Open(kDay);
    Step();
    // Expects about 0.571. Integer division would make 3/7 zero and leave the view at 1.
    EXPECT_FLOAT_EQ(panel->scrollRect->verticalNormalizedPosition(), static_cast<float>(1.0 - 3.0 / 7.0));
}

// ---- box mode

class DailyGiftBoxModeTest : public DailyGiftTest {
protected:
    // The list's last entry claimed yesterday.
    DailyGiftPanel* OpenPastTheList(DateTime now = kDay) {
        // Entry 6 is the last of seven, so today's index becomes 7, one past the list.
        Claimed(6, kYesterday);
        return Open(now);
    }
    // The next home visit makes a new panel.
    DailyGiftPanel* NewVisit(DateTime now) {
        // Destroyed at once, so Open finds no instance to switch back on and Setup has to make a
        // new panel.
        engine::DestroyImmediate(DailyGiftPanel::instance->gameObject());
        return Open(now);
    }
    // Through the shake and the 1.5 s reveal.
    void OpenTheBox(DailyGiftPanel* panel) {
        // A failed ASSERT here returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(panel->boxGilf->gameObject()->activeInHierarchy());
        ASSERT_FALSE(panel->boxGilf->IsGet());
        ASSERT_FALSE(LWDataManager::IsGetRewarded(DailyGiftPanel::TodayReward()));
        ASSERT_TRUE(panel->OnClickReward());
        ASSERT_TRUE(StepUntil([&] { return panel->boxGilf->IsGet(); }, 600));
    }
};

TEST_F(DailyGiftBoxModeTest, PastTheListTheBoxShowsInPlaceOfTheTilesAndRecordsItsClaim) {
    DailyGiftPanel* panel = OpenPastTheList();
    EXPECT_EQ(DailyGiftPanel::TodayReward(), 7);
    EXPECT_FALSE(panel->itemContainer->gameObject()->activeSelf());
    EXPECT_TRUE(panel->boxGilf->gameObject()->activeSelf());
    EXPECT_TRUE(panel->buttonGet->interactable());
    EXPECT_EQ(Logged("chua get"), 1u);
    OpenTheBox(panel);
    // The draw is random, so coins and all four item amounts are added up instead of expecting one
    // particular prize.
    EXPECT_GT(BrackleDataManager::Coin() + Item("Data/Items/Bomb")->Amount() + Item("Data/Items/Booster")->Amount() +
                  Item("Data/Items/Heart")->Amount() + Item("Data/Items/MaxPower")->Amount(),
              0);
    EXPECT_EQ(LWDataManager::GetLastDayRewardIndex(), 7);
    EXPECT_TRUE(LWDataManager::IsGetRewarded(7));
    EXPECT_FALSE(panel->buttonGet->interactable());
    EXPECT_TRUE(panel->closeButton->activeSelf());
    EXPECT_FALSE(panel->OnClickReward());
    EXPECT_TRUE(panel->OnPressEscape());
}

TEST_F(DailyGiftBoxModeTest, AClockSetBackAfterABoxClaimDoesNotPayTheDayAgain) {
    DailyGiftPanel* panel = OpenPastTheList();
    OpenTheBox(panel);
    const int coins = BrackleDataManager::Coin();
    // A day back, a new panel's box counts down to the next midnight, today's date.
    panel = NewVisit(kYesterday);
    EXPECT_EQ(Logged("da get 7"), 1u);
    // One second into 10 March, the date whose box was already claimed before the clock went back.
    SetNow(kDay.Date().AddSeconds(1));
    Step(2);
    EXPECT_FALSE(panel->boxGilf->IsGet());
    EXPECT_FALSE(panel->OnClickReward());
    // At 60 frames a second this is over three seconds, longer than the 1.5 s reveal, so a late
    // payment would show.
    Step(200);
    EXPECT_EQ(BrackleDataManager::Coin(), coins);
}

TEST_F(DailyGiftBoxModeTest, APanelMadeWhileDaysRemainedRecordsABoxClaimShownLater) {
    Claimed(5, kYesterday);
    DailyGiftPanel* panel = Open(kDay);
    ASSERT_TRUE(panel->OnClickReward());  // day 7, the last entry
    // The same panel is switched on a day later, without NewVisit, so it has to change from tiles
    // to box while it lives.
    Open(kDay.AddDays(1));
    ASSERT_TRUE(panel->boxGilf->gameObject()->activeSelf());
    OpenTheBox(panel);
    EXPECT_EQ(LWDataManager::GetLastDayRewardIndex(), 7);
    EXPECT_TRUE(LWDataManager::IsGetRewarded(7));
}

}  // namespace

namespace {

TEST_F(DailyGiftTest, AnEventShipMissingFromTheCatalogueGrantsNothingAndIsLoggedOnce) {
    // Cuts the list just before Tempest: with position 3 the entries 0 to 2 remain and the lookup
    // finds nothing.
    Ships()->itemDatas.resize(DailyGiftPanel::kTempestPosition);
    Claimed(3, kYesterday);
    EXPECT_TRUE(ClaimAt(kDay));
    EXPECT_EQ(BrackleDataManager::Coin(), 0);
    EXPECT_EQ(message, "");
    // The day counts as claimed although no ship or coins were given.
    EXPECT_TRUE(LWDataManager::IsGetRewarded(4));
    EXPECT_EQ(Lines(engine::LogLevel::Error, "the ship catalogue has no position 3").size(), 1u);
    // Removes the expected error line, which TearDown would otherwise report.
    engine::Console::ClearLines();
}

}  // namespace

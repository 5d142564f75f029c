// The prize wheel through its shipped template: the free spin of each 23.5-hour period and
// its countdown, the weighted draw, the turn to the drawn slot, paid and video spins, and the
// back key during a spin.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/dialog_boxes.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "frontend/wheel_panel.h"
#include "frontend_fixture.h"
#include "store/iron_src_reward.h"

namespace {

using engine::DateTime;

// Tests drive the panel from outside: SetNow moves the clock, Step runs frames, and results are
// read from the panel's fields and BrackleDataManager. A paid spin picks its slot at the click, in
// _currentPointer, and takes its price there, while the prize is looked up after the wheel has
// stopped. Since OnPressEscape returns false while the wheel turns, the fixture uses it to wait
// for that moment. A fixed start time makes the countdown texts exact.
const DateTime kNow(2026, 3, 10, 12, 0, 0);

// Remembers the coin balance and an item amount of every save.
class SnapshotStore : public engine::MemoryPrefStore {
public:
    // Reads the pref named by key at the moment of saving, so a value changed after the last save
    // does not show up in saves.
    bool Save() override {
        saves.push_back(GetInt(key));
        return true;
    }
    // Entries recorded before key changes belong to the earlier key, so read just those saved
    // after setting it.
    std::string key;
    std::vector<int> saves;
};

class WheelTest : public frontend_testing::FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        GameUtils::EventHandlerIni();
        SetNow(kNow);
    }
    // The shipped template loads, copies and runs without an error line.
    void TearDown() override {
        // Comparing the lines themselves, not their count, makes a failure print the offending
        // text.
        EXPECT_EQ(Lines(engine::LogLevel::Error), std::vector<std::string>{});
        FrontendFixture::TearDown();
    }
    // The panel is created once and reused. Switching it off and on opens it afresh, so a test
    // calls this again after changing the clock or the counters.
    WheelPanel* Open() {
        if (!panel) {
            engine::GameObject* prefab = engine::Resources::Load<engine::GameObject>("Quillon2x/Prefabs/Panels/WheelPanel");
            EXPECT_NE(prefab, nullptr);
            panel = engine::Instantiate(prefab)->GetComponent<WheelPanel>();
        }
        panel->gameObject()->SetActive(false);
        panel->gameObject()->SetActive(true);
        Step();
        return panel.get();
    }
    // This sends a real back key press, so at rest it also runs the panel's own answer to that
    // key.
    bool Spinning() const { return !panel->OnPressEscape(); }
    // Steps until the wheel stops; the frames it took.
    int UntilStopped() {
        // The comma expression counts the frame first and then yields the stop check.
        int frames = 0;
        EXPECT_TRUE(StepUntil([&] { return ++frames, !Spinning(); }, 600));
        Step();
        return frames;
    }
    // Null both when no box is open and when the top box is of another type, so assert on it
    // before use.
    static ConfirmBox* TopConfirm() { return dynamic_cast<ConfirmBox*>(BaseBox::currentBaseBox()); }
    std::string Countdown() const { return panel->descriptionText->text(); }
    // Both conditions must hold; a false result does not tell which button state was wrong.
    bool FreeState() const {
        return panel->spinButton->gameObject()->activeSelf() && !panel->watchVideoButton->gameObject()->activeSelf();
    }

    // Null until the first Open; Spinning, Countdown and FreeState dereference it, so Open has to
    // come first.
    engine::Ref<WheelPanel> panel;
};

TEST_F(WheelTest, AFreshInstallSpinsFreeThenCountsDownToTheNextPeriod) {
    Open();
    EXPECT_TRUE(FreeState());
    EXPECT_EQ(Countdown(), "");
    EXPECT_EQ(panel->costText->text(), "500");
    panel->OnClickSpinButton();
    EXPECT_EQ(BrackleDataManager::SpinCount(), 1);  // recorded when the wheel stops
    UntilStopped();
    EXPECT_EQ(BrackleDataManager::SpinCount(), 2);
    EXPECT_EQ(BrackleDataManager::GetLastRewardGift(), kNow);
    SetNow(kNow.AddSeconds(1));
    Step();
    EXPECT_FALSE(FreeState());
    // One second of the period has passed: 23:30:00 less 00:00:01.
    EXPECT_EQ(Countdown(), "23:29:59");

    // A day back: 47.5 hours to go, written with the hours of the day.
    SetNow(kNow.AddDays(-1));
    Open();
    EXPECT_FALSE(FreeState());
    // The wait is 24 + 23.5 = 47.5 hours, or 1 day and 23:30:00, and the day is left out of the
    // text.
    EXPECT_EQ(Countdown(), "23:30:00");

    // Exactly 23.5 hours after the spin already counts as due. Opening then puts both counters
    // back to 1, from 2 and from 4.
    SetNow(kNow.AddHours(23.5));
    BrackleDataManager::SetWatchVideoSpinCount(4);
    Open();
    EXPECT_TRUE(FreeState());
    EXPECT_EQ(BrackleDataManager::SpinCount(), 1);
    EXPECT_EQ(BrackleDataManager::WatchVideoSpinCount(), 1);
}

TEST_F(WheelTest, TheDrawWalksItemsThenGoldsAndFallsBackToSlotZero) {
    Open();
    struct Case {
        float r;
        int slot;
    };
    // The item slots are the even ones, with running sums 20, 35, 45, 51 and 54. A sum is the
    // exclusive end of its slot, so 20 belongs to slot 2 and the float just below it to slot 0.
    std::vector<Case> cases = {{0.0f, 0}, {std::nextafter(20.0f, 0.0f), 0}, {20.0f, 2}, {34.9f, 2}, {35.0f, 4},
                               {45.0f, 6}, {51.0f, 8}, {std::nextafter(54.0f, 0.0f), 8}};
    float s = 54.0f;
    // Gold prizes continue from 54 on the odd slots 1 to 9; both edges of each range are tested,
    // with sums taken from the panel's own weights.
    for (int k = 0; k < 5; ++k) {
        cases.push_back({s, 2 * k + 1});
        s += panel->_goldPrizeList[k].weight;
        cases.push_back({std::nextafter(s, 0.0f), 2 * k + 1});
    }
    ASSERT_FLOAT_EQ(panel->TotalWeight(), 100.0f);
    // A draw equal to the total lies past the last range and takes the fallback.
    cases.push_back({100.0f, 0});
    for (const Case& c : cases) EXPECT_EQ(panel->GetPrizeIndex(c.r), c.slot) << "r = " << c.r;

    for (auto& item : panel->_database->itemSlotList) item.maxWeight = 0.0f;
    for (auto& gold : panel->_goldPrizeList) gold.weight = 0.0f;
    EXPECT_EQ(panel->GetPrizeIndex(), 0);
}

TEST_F(WheelTest, SeededDrawsFollowTheWeights) {
    Open();
    std::map<int, int> drawn;
    constexpr int kDraws = 10000;
    for (int i = 0; i < kDraws; ++i) ++drawn[panel->GetPrizeIndex()];
    const float total = panel->TotalWeight();
    for (int k = 0; k < 5; ++k) {
        // For a weight of 20 in 100, 10000 draws give about 2000 hits with a deviation near 40, or
        // 0.4 points, so 1.5 points leaves room for chance.
        EXPECT_NEAR(100.0 * drawn[2 * k] / kDraws, 100.0 * panel->_database->itemSlotList[k].maxWeight / total, 1.5);
        EXPECT_NEAR(100.0 * drawn[2 * k + 1] / kDraws, 100.0 * panel->_goldPrizeList[k].weight / total, 1.5);
    }
}

TEST_F(WheelTest, EachSpinTurnsTwoToFourTimesOneWayAndStopsOnItsSlot) {
    Open();
    BrackleDataManager::SetCoin(100000);
    for (int spin = 0; spin < 2; ++spin) {
        SCOPED_TRACE(spin);
        const int coins = BrackleDataManager::Coin();
        panel->OnClickSpinPayButton();
        const int slot = panel->_currentPointer;
        float last = panel->wheel->localEulerAngles().z;
        float turned = 0.0f;
        int ticks = 0;
        float lastTick = panel->_timeToPlay;
        ASSERT_TRUE(StepUntil([&] {
            const float angle = panel->wheel->localEulerAngles().z;
            // The remainder brings the difference into -180 to 180, so a move from 10 to 350
            // degrees counts as -20, not 340. Summed over the frames this gives the full turn,
            // which the angle alone would hide.
            const float step = std::remainder(angle - last, 360.0f);
            EXPECT_LE(step, 0.01f);  // one way
            turned += step;
            last = angle;
            if (panel->_timeToPlay != lastTick) ++ticks, lastTick = panel->_timeToPlay;
            return !Spinning();
        }));
        EXPECT_GE(-turned, 720.0f);
        EXPECT_LE(-turned, 1440.0f);
        EXPECT_LE(ticks, 20);
        // Ten slots lie 36 degrees apart, so slot 3 rests at 108; the remainder lets 359.98 pass
        // as close to 0.
        EXPECT_NEAR(std::remainder(panel->wheel->localEulerAngles().z - 36.0f * slot, 360.0f), 0.0f, 0.05f);
        // Odd slots pay coins, slot 7 from entry 3; even slots add none.
        const int prize = slot % 2 == 1 ? panel->_goldPrizeList[slot / 2].goldValue : 0;
        EXPECT_EQ(BrackleDataManager::Coin(), coins - 500 + prize);
    }
    EXPECT_EQ(BrackleDataManager::SpinCount(), 1);  // paid spins leave the free one
}

TEST_F(WheelTest, APaidSpinNeedsMoreCoinsThanItsCost) {
    Open();
    BrackleDataManager::SetCoin(500);
    panel->OnClickSpinPayButton();
    EXPECT_FALSE(Spinning());
    ASSERT_NE(TopConfirm(), nullptr);
    EXPECT_EQ(TopConfirm()->MessageText(), "Not enough coins");
    EXPECT_EQ(BrackleDataManager::Coin(), 500);
    TopConfirm()->CloseCurrentBox();

    // The smallest balance accepted; the 500 is taken at the click, before the wheel stops.
    BrackleDataManager::SetCoin(501);
    panel->OnClickSpinPayButton();
    EXPECT_TRUE(Spinning());
    EXPECT_EQ(BrackleDataManager::Coin(), 1);
}

TEST_F(WheelTest, VideoSpins) {
    Open();
    // No ads front: no video is ready.
    panel->OnClickSpinWatchVideoButton();
    ASSERT_NE(TopConfirm(), nullptr);
    EXPECT_EQ(TopConfirm()->TitleText(), "No Video");
    TopConfirm()->CloseCurrentBox();

    // Finished videos add 1 to a count that a new period sets to 1, so 6 means five are used. No
    // video is ready here either, yet the limit message is the one shown.
    BrackleDataManager::SetWatchVideoSpinCount(6);
    panel->OnClickSpinWatchVideoButton();
    ASSERT_NE(TopConfirm(), nullptr);
    EXPECT_EQ(TopConfirm()->MessageText(), "Maximum videos today!");
    TopConfirm()->CloseCurrentBox();

    BrackleDataManager::SetWatchVideoSpinCount(2);
    panel->HandleShowResult(AdShowResult::Skipped);
    EXPECT_EQ(Logged("The ad was skipped before reaching the end."), 1u);
    panel->HandleShowResult(AdShowResult::Failed);
    ASSERT_NE(TopConfirm(), nullptr);
    EXPECT_EQ(TopConfirm()->MessageText(), "The ad failed to be shown.");
    TopConfirm()->CloseCurrentBox();
    EXPECT_FALSE(Spinning());
    EXPECT_EQ(BrackleDataManager::WatchVideoSpinCount(), 2);

    // Just this result starts a spin, and it counts at once, unlike the free spin, which is
    // counted at the stop.
    panel->HandleShowResult(AdShowResult::Finished);
    EXPECT_TRUE(Spinning());
    EXPECT_EQ(BrackleDataManager::WatchVideoSpinCount(), 3);
}

TEST_F(WheelTest, TheBackKeyWaitsForTheWheelToStop) {
    Open();
    panel->OnClickSpinButton();
    Step(60);
    EXPECT_FALSE(panel->OnPressEscape());
    UntilStopped();
    EXPECT_TRUE(panel->OnPressEscape());
}

TEST_F(WheelTest, APaidSpinsItemIsSaved) {
    auto owned = std::make_unique<SnapshotStore>();
    // Ownership moves into Install, so this pointer serves until the previous store goes back in.
    SnapshotStore* store = owned.get();
    auto previous = engine::Prefs::Install(std::move(owned));
    Open();
    BrackleDataManager::SetCoin(100000);
    // Spin until an item slot comes up, then its amount must be in the last save.
    for (int i = 0; i < 50; ++i) {
        panel->OnClickSpinPayButton();
        const int slot = panel->_currentPointer;
        SelectItemType* item = slot % 2 == 0 ? panel->_database->itemSlotList[slot / 2].additionItem.get() : nullptr;
        // The key must be set before the wheel stops, or the save made for the prize would record
        // another pref.
        if (item != nullptr) store->key = item->AmountKey();
        UntilStopped();
        if (item == nullptr) continue;
        ASSERT_FALSE(store->saves.empty());
        EXPECT_EQ(store->saves.back(), 1);
        break;
    }
    // Fails if no item slot came up, since the loop would then have checked nothing.
    EXPECT_FALSE(store->key.empty());
    engine::Prefs::Install(std::move(previous));
}

}  // namespace

// The daily gift box inside the shipped daily gift template: the tap table, the countdown to
// midnight and the ready callback, and the prize draw over the shipped prize table.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/account_store.h"
#include "data/progress_store.h"
#include "frontend/box_panel2.h"
#include "frontend/daily_gift_panel.h"
#include "frontend_fixture.h"

namespace {

using engine::DateTime;

class DailyBoxTest : public frontend_testing::FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        GameUtils::EventHandlerIni();
        SetNow(DateTime(2026, 3, 10, 23, 0, 0));
    }
    void TearDown() override {
        EXPECT_EQ(Lines(engine::LogLevel::Error), std::vector<std::string>{});
        FrontendFixture::TearDown();
    }
    // The box of a daily gift panel made with the list used up (`pastTheList`) or not.
    BoxPanel2* Box(bool pastTheList) {
        if (pastTheList) {
            LWDataManager::SetLastDayRewardIndex(6);
            LWDataManager::SetGetRewarded(6, true);
            LWDataManager::WriteTimestamp(DateTime(2026, 3, 9, 12, 0, 0));
        }
        DailyGiftPanel* panel = DailyGiftPanel::Setup();
        EXPECT_NE(panel, nullptr);
        Step();
        return panel->boxGilf.get();
    }
};

TEST_F(DailyBoxTest, TheTapTable) {
    BoxPanel2* box = Box(false);
    ASSERT_FALSE(box->gameObject()->activeSelf());
    EXPECT_TRUE(box->TapButton());  // never switched on
    EXPECT_TRUE(box->OnPressEscape());

    box->gameObject()->SetActive(true);
    Step();
    EXPECT_FALSE(box->TapButton());  // not opened: the shake starts
    EXPECT_TRUE(box->_shakeTween.IsPlaying());
    EXPECT_FALSE(box->TapButton());  // shaking
    ASSERT_TRUE(StepUntil([&] { return box->_isOpened; }));
    EXPECT_FALSE(box->TapButton());  // opened, the reveal wait not over
    ASSERT_TRUE(StepUntil([&] { return box->_canClosed; }));
    EXPECT_TRUE(box->IsGet());
    EXPECT_FALSE(box->TapButton());  // the first tap after the wait hides the box
    EXPECT_FALSE(box->gameObject()->activeSelf());
    EXPECT_TRUE(box->TapButton());  // hidden once already
    EXPECT_EQ(box->receiveText->text(), "YOU GET");
    EXPECT_FALSE(box->itemNumText->text().empty());
    EXPECT_TRUE(box->itemImage->gameObject()->activeSelf());

    // Switched on again: closed, and a tap shakes it again unless the prize is taken.
    box->gameObject()->SetActive(true);
    Step();
    EXPECT_TRUE(box->boxImage->gameObject()->activeSelf());
    box->OnClickOpenButton();
    EXPECT_FALSE(box->_shakeTween.IsPlaying());
}

TEST_F(DailyBoxTest, TheCountdownRunsToMidnightThenTheBoxIsReadyOnce) {
    BoxPanel2* box = Box(true);
    Step(60);  // the caption typed at the show
    int done = 0;
    int ready = 0;
    box->Init([&] { ++done; }, [&] { ++ready; });
    box->showTimeCount = true;
    Step();
    EXPECT_EQ(box->receiveText->text(), "01:00:00");
    SetNow(DateTime(2026, 3, 11, 0, 0, 0));
    Step(60);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(box->showTimeCount);
    EXPECT_EQ(box->receiveText->text(), "READY TO OPEN");
    EXPECT_EQ(Logged("<color=yellow>set text</color>READY TO OPEN"), 2u);  // at the show, then at midnight
}

TEST_F(DailyBoxTest, SeededOpeningsDrawEveryEntryAndRandomAmountsInTheirRange) {
    BoxPanel2* box = Box(true);
    std::vector<DailyLogin>& prizes = box->loginDatabase->prizeList;
    ASSERT_EQ(prizes.size(), 7u);
    const auto amount = [](std::string_view path) {
        return engine::Resources::Load<SelectItemType>(path)->Amount();
    };
    const std::vector<std::string> items = {"Data/Items/Bomb", "Data/Items/Booster", "Data/Items/Heart",
                                            "Data/Items/MaxPower"};
    std::set<int> drawn;
    for (int i = 0; i < 300; ++i) {
        prizes[0].itemNum = prizes[1].itemNum = -1;
        const int coins = BrackleDataManager::Coin();
        std::vector<int> before;
        for (const auto& item : items) before.push_back(amount(item));
        box->ShowGift();
        const int gained = BrackleDataManager::Coin() - coins;
        for (int r = 0; r < 2; ++r) {
            if (prizes[r].itemNum == -1) continue;
            drawn.insert(r);
            const DailyLogin& entry = prizes[r];
            EXPECT_EQ(gained, entry.itemNum);
            EXPECT_EQ(entry.itemNum % entry.randomMulti, 0);
            EXPECT_GE(entry.itemNum, entry.randomValue.min * entry.randomMulti);
            EXPECT_LT(entry.itemNum, entry.randomValue.max * entry.randomMulti);
        }
        if (gained == 300) drawn.insert(2);
        for (std::size_t k = 0; k < items.size(); ++k)
            if (amount(items[k]) != before[k]) drawn.insert(3 + static_cast<int>(k));
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
}

}  // namespace

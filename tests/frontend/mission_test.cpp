// The daily mission's two views through their shipped templates, on the device clock: the hub
// panel's countdown, expiry and once-only claim, and the pause view's percentage and claim.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/horvane.h"
#include "core/messages.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "frontend/mission_panel.h"
#include "frontend_fixture.h"

namespace {

using engine::DateTime;

// The fixed device time each test starts from. Expiry times are set relative to it, so the
// expected countdown texts follow by plain subtraction.
const DateTime kNow(2026, 3, 10, 12, 0, 0);

// A non-owning pointer into the loaded table that the views read too, so a write through it
// changes what they show, as the pause test does with a mission's total.
MissionDatabase* Missions() { return engine::Resources::Load<MissionDatabase>("Data/Missions/MissionDatabase").get(); }

// Remembers the coins and the stored taken flag (1: not taken) at every save.
class MissionSaves : public engine::MemoryPrefStore {
public:
    // Records the values as they stand at the moment of the save. A claim that saved its coins and
    // its flag separately would leave two entries here, one of them half done.
    bool Save() override {
        saves.emplace_back(GetInt("COIN"), GetInt("IS_DAILY_MISSION_REWARDED"));
        return true;
    }
    std::vector<std::pair<int, int>> saves;
};

class MissionTest : public frontend_testing::FrontendFixture {
protected:
    // The counter is static and outlives a test object, so it goes back to zero here. The clock is
    // set before the offset, which leaves the two clocks an hour apart for every test.
    void SetUp() override {
        FrontendFixture::SetUp();
        GameUtils::EventHandlerIni();
        GameUtils::AddHandler<HomeMessages::GetRewardMission>(&OnRewardMission);
        rewardMissions = 0;
        SetNow(kNow);
        // The game clock runs an hour behind; the mission reads the device's time.
        Horvane::Instance()->timeOffset = 3600;
    }
    // Every test also ends with the check that no error mentioning "Mission" was logged. It runs
    // before the base teardown, while the log still holds the test's lines.
    void TearDown() override {
        EXPECT_EQ(Lines(engine::LogLevel::Error, "Mission"), std::vector<std::string>{});
        FrontendFixture::TearDown();
    }
    static void OnRewardMission(HomeMessages::GetRewardMission&) { ++rewardMissions; }

    // Creates the view on the first call only. Later calls switch the same object off and on,
    // which makes it repaint from the stored data as if the player had come back to it, and then
    // run one frame.
    template <class T>
    T* Open(std::string_view path, engine::Ref<T>& view) {
        if (!view) view = engine::Instantiate(LoadTemplate(path))->template GetComponent<T>();
        view->gameObject()->SetActive(false);
        view->gameObject()->SetActive(true);
        Step();
        return view.get();
    }
    MissionPanel* OpenPanel() { return Open("Quillon2x/Prefabs/Panels/MissionPanel", panel); }
    MissionPause* OpenPause() { return Open("Pindle/Prefabs/Missions/MissionPause", pause); }
    bool Claimable() const { return panel->getRewardButton->interactable(); }

    static inline int rewardMissions = 0;
    engine::Ref<MissionPanel> panel;
    engine::Ref<MissionPause> pause;
};

// The expected slider value is the progress over the total: 20 / 50 = 0.4. Below the total the
// reward button must stay disabled.
TEST_F(MissionTest, AFreshInstallShowsTheFirstMissionWithEightHoursToGo) {
    OpenPanel();
    EXPECT_EQ(BrackleDataManager::MissionID(), "1");
    EXPECT_EQ(panel->missionProgressText->text(), "20 of 50");
    EXPECT_EQ(panel->missionNameText->text(), "Shoot down 50 Scouts");
    EXPECT_EQ(panel->rewardText->text(), "500");
    EXPECT_EQ(panel->missionExpireText->text(), "08:00:00");
    EXPECT_FLOAT_EQ(panel->progressSlider->value(), 0.4f);
    EXPECT_FALSE(Claimable());
    EXPECT_EQ(panel->imagePanel->childCount(), 1);
    OpenPanel();  // the previous icon goes
    Step();
    EXPECT_EQ(panel->imagePanel->childCount(), 1);
}

TEST_F(MissionTest, TheCountdownShowsHoursOfTheDayAndRefreshesOnceASecond) {
    // 29 hours is one day and 5 hours. The label drops the whole day, so it reads "05:00:00" and
    // not "29:00:00".
    BrackleDataManager::SetMissionExpire(kNow.AddHours(29));
    OpenPanel();
    EXPECT_EQ(panel->missionExpireText->text(), "05:00:00");
    SetNow(kNow.AddSeconds(1));
    // At 60 frames a second, 70 frames are a little over one second, enough for one refresh of the
    // label. The device clock does not follow the frames; it moved by the one second set above.
    Step(70);
    EXPECT_EQ(panel->missionExpireText->text(), "04:59:59");
}

TEST_F(MissionTest, AnExpiredMissionIsReplacedWithinAFrame) {
    // Progress equal to the total would be claimable, but the mission ended a second ago. Expiry
    // wins: the progress is dropped and nothing can be claimed.
    BrackleDataManager::SetMissionProgress(50);
    BrackleDataManager::SetMissionExpire(kNow.AddSeconds(-1));
    OpenPanel();
    EXPECT_EQ(BrackleDataManager::MissionProgress(), 0);
    EXPECT_GT(BrackleDataManager::MissionExpire(), kNow);
    EXPECT_FALSE(Claimable());
    // Only the start is compared, because the replacement may be a mission with another total.
    EXPECT_EQ(panel->missionProgressText->text().substr(0, 5), "0 of ");
}

TEST_F(MissionTest, AStoredIdTheTableLacksIsReplacedBeforeAViewPaints) {
    BrackleDataManager::SetMissionID("no such mission");
    // High enough to complete a mission, so a claim that went ahead with the stale progress would
    // show up in the coins.
    BrackleDataManager::SetMissionProgress(1000);
    BrackleDataManager::SetCoin(0);
    OpenPause();
    pause->OnClickGetReward();
    EXPECT_EQ(BrackleDataManager::Coin(), 0);
    EXPECT_EQ(BrackleDataManager::MissionProgress(), 0);
    EXPECT_NE(BrackleDataManager::MissionID(), "no such mission");
}

TEST_F(MissionTest, ACompleteMissionPaysOnceAndStaysUntilItExpires) {
    BrackleDataManager::SetCoin(100);
    BrackleDataManager::SetMissionProgress(50);
    OpenPanel();
    ASSERT_TRUE(Claimable());
    panel->OnClickGetReward();
    EXPECT_EQ(BrackleDataManager::Coin(), 600);
    EXPECT_TRUE(BrackleDataManager::IsDailyMissionRewarded());
    EXPECT_EQ(rewardMissions, 1);
    EXPECT_FALSE(Claimable());
    // Calls the handler directly, past the disabled button, so the handler itself has to refuse
    // the second claim. The coins stay at 100 + 500 = 600.
    panel->OnClickGetReward();
    EXPECT_EQ(BrackleDataManager::Coin(), 600);
    OpenPanel();
    EXPECT_FALSE(Claimable());
    EXPECT_EQ(BrackleDataManager::MissionID(), "1");
    EXPECT_EQ(rewardMissions, 1);
}

TEST_F(MissionTest, AClaimWritesItsCoinsAndItsTakenFlagInOneSave) {
    auto owned = std::make_unique<MissionSaves>();
    // Taken before the move below hands the store to Prefs; the pointer stays usable only while
    // that store is installed.
    MissionSaves* store = owned.get();
    engine::Prefs::Install(std::move(owned));
    BrackleDataManager::SetMissionProgress(50);
    OpenPanel();
    // Drops the saves made by the setup and by opening the panel, so that only those of the claim
    // are compared.
    store->saves.clear();
    panel->OnClickGetReward();
    // One entry with both values changed: 500 coins on an empty store, and flag 0 for a taken
    // reward.
    EXPECT_EQ(store->saves, (std::vector<std::pair<int, int>>{{500, 0}}));
}

TEST_F(MissionTest, ThePauseViewRoundsHalvesToEvenAndItsClaimReplacesTheMission) {
    // With a total of 8 the percentages fall on exact halves: 1 / 8 is 12.5 and goes down to 12, 3
    // / 8 is 37.5 and goes up to 38. Rounding halves up would give 13 for the first.
    Missions()->listMission[0].total = 8;
    BrackleDataManager::SetCoin(0);
    BrackleDataManager::SetMissionProgress(1);
    OpenPause();
    EXPECT_EQ(pause->missionProgressText->text(), "1 of 8");
    EXPECT_EQ(pause->percentText->text(), "12%");
    BrackleDataManager::SetMissionProgress(3);
    OpenPause();
    EXPECT_EQ(pause->percentText->text(), "38%");

    pause->OnClickGetReward();  // not complete
    EXPECT_EQ(BrackleDataManager::Coin(), 0);
    BrackleDataManager::SetMissionProgress(8);
    OpenPause();
    EXPECT_EQ(pause->percentText->text(), "100%");
    pause->OnClickGetReward();
    EXPECT_EQ(BrackleDataManager::Coin(), 500);
    // Unlike the hub, where a claimed mission stays until it expires, a claim here brings in the
    // next one at once, with no progress and its reward not yet taken.
    EXPECT_EQ(BrackleDataManager::MissionProgress(), 0);
    EXPECT_FALSE(BrackleDataManager::IsDailyMissionRewarded());
    EXPECT_EQ(Lines(engine::LogLevel::Error, "Effect Nhan tien").size(), 1u);
    // A new mission completed later is claimable on the hub.
    BrackleDataManager::SetMissionProgress(1000);
    OpenPanel();
    EXPECT_TRUE(Claimable());
}

}  // namespace

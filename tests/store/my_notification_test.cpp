// The daily notification: each start replaces the one schedule with one due an interval later.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/base.h"
#include "engine/platform/platform.h"
#include "store/my_notification.h"
#include "support/engine_fixture.h"

namespace {

// Starts the notification component under a controlled clock and inspects the schedule it leaves
// behind. Open plays one start of the app: it creates the component, gives it texts, steps a frame
// and destroys it. Tests call it repeatedly and move ticks_ in between, so pending entries can be
// checked against exact times. The clock source reads ticks_ through the fixture and is therefore
// reset first in TearDown. A last test checks the texts and interval stored in the template.
class MyNotificationTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        root_ = std::filesystem::path(::testing::TempDir()) /
                (std::string("kelvarin-notify-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        engine::DataFolder::SetRoot(root_);
        engine::WallClock::SetSource([this] { return ticks_; });
    }
    void TearDown() override {
        engine::WallClock::Reset();
        EngineFixture::TearDown();
        std::filesystem::remove_all(root_);
    }
    void Open(std::vector<std::string> texts) {
        auto* n = MakeWith<MyNotification>("Notify");
        // Set before the step, so the texts are in place when the component first runs.
        n->des = std::move(texts);
        Step();
        engine::DestroyImmediate(n->gameObject());
    }
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;
    // 1,700,000,000,000 ms of Unix time expressed in wall-clock ticks, which lets the expected
    // times below be written in plain milliseconds.
    int64_t ticks_ = kUnixEpochTicks + 1'700'000'000'000LL * engine::TimeSpan::TicksPerMillisecond;
    std::filesystem::path root_;
};

TEST_F(MyNotificationTest, TwoOpeningsLeaveOneScheduleDueOneIntervalAfterTheSecond) {
    const std::vector<std::string> texts = {"Come back", "Your ship waits", "New day, new coins"};
    Open(texts);
    ticks_ += 3600LL * engine::TimeSpan::TicksPerSecond;
    Open(texts);
    const auto pending = engine::Notifications::Pending();
    ASSERT_EQ(pending.size(), 1u);
    const auto& n = pending[0];
    EXPECT_EQ(n.id, 0);
    // The start time plus the hour between the openings plus one day, so the interval counts from
    // the second opening.
    EXPECT_EQ(n.fireTimeUnixMs, 1'700'000'000'000LL + 3'600'000 + 86'400'000);
    EXPECT_EQ(n.repeatIntervalMs, 86'400'000);
    EXPECT_EQ(n.title, engine::Platform::Identity().productName);
    // Any of the texts may be picked, so the test does not fix which.
    EXPECT_NE(std::find(texts.begin(), texts.end(), n.body), texts.end());
    EXPECT_EQ(n.colorRgba, (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_TRUE(n.sound && n.vibrate && n.lights);
    EXPECT_EQ(n.channel, "default");
}

TEST_F(MyNotificationTest, NoTextsOnlyCancels) {
    // Leaves a schedule behind, so the empty list that follows has something to cancel.
    Open({"Come back"});
    Open({});
    EXPECT_TRUE(engine::Notifications::Pending().empty());
}

}  // namespace

namespace {

TEST_F(MyNotificationTest, TheTemplateHoldsCallBackTextsAndADayInterval) {
    engine::GameObject* prototype = LoadTemplate("Store/Prefabs/DailyNotification");
    ASSERT_NE(prototype, nullptr);
    const auto* n = prototype->GetComponent<MyNotification>();
    ASSERT_NE(n, nullptr);
    EXPECT_GE(n->des.size(), 3u);
    // One day in milliseconds: 24 x 60 x 60 x 1000.
    EXPECT_EQ(n->time, 86400000);
}

}  // namespace

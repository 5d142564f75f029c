/*
 * Checks local notification scheduling by changing the schedule through Notifications and reading
 * it back with Pending(). Two other records are compared as well: notifications.json in the data
 * folder and the calls noted by Platform. The fixture gives each test an empty folder, so a file
 * from one test can't reach the next. Two tests write the file by hand before the first read,
 * standing in for an earlier run, and another makes writes fail to show that a refused change
 * alters nothing.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/base/log.h"
#include "engine/platform/platform.h"
#include "temp_data_folder.h"

namespace {

using engine::DataFolder;
using engine::NotificationDef;
namespace Notifications = engine::Notifications;

// A repeat interval of 86400000 ms is 24 hours. The channel is left unset, so tests see its
// default, "default".
NotificationDef Daily(int id, std::string body) {
    return {.id = id,
            .title = "Kelvarin",
            .body = std::move(body),
            .fireTimeUnixMs = 1767225600000,
            .repeatIntervalMs = 86400000,
            .colorRgba = {255, 0, 0, 255}};
}

class NotificationsTest : public TempDataFolder {};

TEST_F(NotificationsTest, ScheduleIsKeptInTheDataFolderOnePerId) {
    EXPECT_TRUE(Notifications::Pending().empty());
    ASSERT_TRUE(Notifications::Schedule(Daily(0, "Come back!")));
    ASSERT_TRUE(Notifications::Schedule(Daily(7, "Other")));
    ASSERT_TRUE(Notifications::Schedule(Daily(0, "Your ship misses you")));  // replaces id 0

    std::vector<NotificationDef> pending = Notifications::Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0], Daily(0, "Your ship misses you"));
    EXPECT_EQ(pending[1], Daily(7, "Other"));
    EXPECT_TRUE(DataFolder::Exists("notifications.json"));

    ASSERT_TRUE(Notifications::Cancel(7));
    ASSERT_TRUE(Notifications::Cancel(42));  // not scheduled: no error
    ASSERT_EQ(Notifications::Pending().size(), 1u);
    ASSERT_TRUE(Notifications::CancelAll());
    EXPECT_TRUE(Notifications::Pending().empty());

    // front() is the first Schedule call, so the body is still "Come back!": replacing id 0 added
    // a call and did not rewrite the earlier one.
    EXPECT_EQ(engine::Platform::CallsNamed("ScheduleNotification").front().args,
              (std::vector<std::string>{"0", "Kelvarin", "Come back!", "1767225600000", "86400000",
                                        "default"}));
    // Cancelling the unknown id 42 still reached the platform, so both Cancel calls are counted.
    EXPECT_EQ(engine::Platform::CallsNamed("CancelNotification").size(), 2u);
    EXPECT_EQ(engine::Platform::CallsNamed("CancelAllNotifications").size(), 1u);
}

TEST_F(NotificationsTest, AnEarlierRunsFileIsRead) {
    std::ofstream(root_ / "notifications.json") << R"({"notifications": [
        {"id": 3, "title": "T", "body": "B", "fireTimeUnixMs": 5, "repeatIntervalMs": 0},
        {"id": "bad"},
        {"id": 4, "title": "T", "body": "B", "fireTimeUnixMs": 5, "repeatIntervalMs": -1}
    ]})";
    engine::Console::ClearLines();
    std::vector<NotificationDef> pending = Notifications::Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].id, 3);
    EXPECT_EQ(pending[0].channel, "default");
    // The two skipped entries are the one whose id is a string and the one with interval -1. An
    // interval of 0, as in id 3, is accepted.
    EXPECT_EQ(engine::Console::Count(engine::LogLevel::Warning, "Skipped a damaged entry"), 2u);
}

TEST_F(NotificationsTest, DamagedFileIsMovedAsideNotOverwritten) {
    std::ofstream(root_ / "notifications.json") << "{not json";
    engine::Console::ClearLines();
    EXPECT_TRUE(Notifications::Pending().empty());
    EXPECT_TRUE(engine::Console::Contains("moved aside to notifications.json.corrupt"));
    EXPECT_EQ(DataFolder::ReadText("notifications.json.corrupt"), "{not json");

    ASSERT_TRUE(Notifications::Schedule(Daily(0, "fresh")));
    EXPECT_EQ(Notifications::Pending().size(), 1u);
    EXPECT_EQ(DataFolder::ReadText("notifications.json.corrupt"), "{not json");
}

TEST_F(NotificationsTest, FailedStoreLeavesTheScheduleUnchanged) {
    ASSERT_TRUE(Notifications::Schedule(Daily(0, "kept")));
    DataFolder::SetWriteFailureForTests(true);
    EXPECT_FALSE(Notifications::Schedule(Daily(0, "lost")));
    EXPECT_FALSE(Notifications::CancelAll());
    DataFolder::SetWriteFailureForTests(false);
    ASSERT_EQ(Notifications::Pending().size(), 1u);
    EXPECT_EQ(Notifications::Pending()[0].body, "kept");

    // Writes work again here, so this refusal comes from the negative interval and not from the
    // disk.
    NotificationDef negative = Daily(1, "x");
    negative.repeatIntervalMs = -5;
    EXPECT_FALSE(Notifications::Schedule(negative));
    EXPECT_EQ(Notifications::Pending().size(), 1u);
}

}  // namespace

// The main-thread dispatcher: posts from any thread run on the main thread in the next frame,
// in the order they entered the queue.
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "store/runtime_helper.h"
#include "support/engine_fixture.h"

using MyUtils::RuntimeHelper;

namespace {

// Posts actions to the main-thread dispatcher from several threads and checks when, where and in
// what order they run. Each action calls Record, which notes its thread number, its index and
// whether it ran on the thread that ran SetUp; the test then steps a frame and reads the list.
// Init has to come before posting, and separate tests cover posts made without it. Focus and pause
// callbacks are tested by calling the instance directly.
class RuntimeHelperTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RuntimeHelper::Init();
        mainThread_ = std::this_thread::get_id();
    }
    struct Ran {
        int thread;
        int index;
        bool onMain;
    };
    void Record(int thread, int index) {
        // Guards the list in case an action runs on a posting thread, so a wrong dispatch shows up
        // as onMain == false and not as a data race.
        std::lock_guard guard(lock_);
        ran_.push_back({thread, index, std::this_thread::get_id() == mainThread_});
    }
    std::mutex lock_;
    std::vector<Ran> ran_;
    std::thread::id mainThread_;
};

TEST_F(RuntimeHelperTest, PostsFromFourThreadsRunNextFrameOnTheMainThreadInEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kPosts = 200;
    RuntimeHelper::RunOnMainThread([this] { Record(-1, 0); });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kPosts; ++i) RuntimeHelper::RunOnMainThread([this, t, i] { Record(t, i); });
        });
    }
    // Joined before the step, so all posts are queued when the frame runs.
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(ran_.empty()) << "nothing runs before the frame";
    Step();
    // The early post plus 4 x 200 from the threads: 801 in a single frame.
    ASSERT_EQ(ran_.size(), 1u + kThreads * kPosts);
    EXPECT_EQ(ran_.front().thread, -1) << "the earlier post runs first";
    std::vector<int> next(kThreads, 0);
    for (const Ran& r : ran_) {
        EXPECT_TRUE(r.onMain);
        if (r.thread < 0) continue;
        // Each thread's indexes must come as 0, 1, 2 and so on. How the threads interleave is left
        // open.
        EXPECT_EQ(r.index, next[r.thread]++) << "thread " << r.thread << " out of order";
    }
}

TEST_F(RuntimeHelperTest, APostDuringTheRunWaitsAFrameAndAThrowingActionLosesNoOther) {
    RuntimeHelper::RunOnMainThread([this] {
        Record(0, 0);
        // Queued while the frame's actions are running, so it must wait for the next Step.
        RuntimeHelper::RunOnMainThread([this] { Record(0, 2); });
    });
    RuntimeHelper::RunOnMainThread([] { throw std::runtime_error("broken answer"); });
    RuntimeHelper::RunOnMainThread([this] { Record(0, 1); });
    Step();
    // Index 1, posted after the throwing action, still ran; index 2 has not yet.
    ASSERT_EQ(ran_.size(), 2u);
    EXPECT_EQ(ran_[1].index, 1);
    EXPECT_EQ(ErrorCount("broken answer"), 1u);
    Step();
    ASSERT_EQ(ran_.size(), 3u);
    EXPECT_EQ(ran_[2].index, 2);
}

TEST_F(RuntimeHelperTest, ANullActionIsAnArgumentErrorNamingAction) {
    try {
        RuntimeHelper::RunOnMainThread(nullptr);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "action");
    }
}

TEST_F(RuntimeHelperTest, AFailingFocusOrPauseCallbackIsLoggedAndTheOthersRun) {
    std::vector<bool> seen;
    RuntimeHelper::AddFocusCallback(1, [](bool) { throw std::runtime_error("focus broke"); });
    RuntimeHelper::AddFocusCallback(2, [&](bool state) { seen.push_back(state); });
    // Key 2 is taken, so this callback is ignored. Had it been added or replaced the first, seen
    // would contain true.
    RuntimeHelper::AddFocusCallback(2, [&](bool) { seen.push_back(true); });  // already present
    RuntimeHelper::AddPauseCallback(1, [](bool) { throw std::runtime_error("pause broke"); });
    RuntimeHelper::Instance()->OnApplicationFocus(false);
    RuntimeHelper::Instance()->OnApplicationPause(true);
    EXPECT_EQ(seen, std::vector<bool>{false});
    EXPECT_EQ(Lines(engine::LogLevel::Error, "Exception executing action in OnApplicationFocus:"),
              std::vector<std::string>{"Exception executing action in OnApplicationFocus:focus broke\n"});
    EXPECT_EQ(ErrorCount("Exception executing action in OnApplicationPause:pause broke"), 1u);
    EXPECT_TRUE(RuntimeHelper::RemoveFocusCallback(2));
    // The second removal finds nothing under the key and reports false.
    EXPECT_FALSE(RuntimeHelper::RemoveFocusCallback(2));
}

// Before Init there is no instance: the post is dropped with an error.
class RuntimeHelperBeforeInitTest : public engine::testing::EngineFixture {};

TEST_F(RuntimeHelperBeforeInitTest, APostBeforeInitIsDroppedWithAnError) {
    bool ran = false;
    RuntimeHelper::RunOnMainThread([&] { ran = true; });
    EXPECT_EQ(ErrorCount("Using RunOnMainThread without initializing Helper."), 1u);
    // A later Init does not bring the dropped post back, even after two frames.
    RuntimeHelper::Init();
    Step(2);
    EXPECT_FALSE(ran);
}

// A plain TEST without the engine fixture, so no engine is running when Init is called.
TEST(RuntimeHelperWithoutEngineTest, InitWithoutARunningEngineMakesADummyThatIgnoresPosts) {
    RuntimeHelper::Init();
    EXPECT_FALSE(RuntimeHelper::IsInitialized());
    // Cleared after Init, so the count covers only what the post itself logs.
    engine::Console::ClearLines();
    RuntimeHelper::RunOnMainThread([] {});
    EXPECT_EQ(engine::Console::Count(engine::LogLevel::Error, "without initializing"), 0u);
}

}  // namespace

// The draw pool runs every job once per run, whatever the number of helpers and jobs, run
// after run.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "engine/render/worker_pool.h"

namespace engine::detail {
namespace {

TEST(RenderWorkerPool, RunsEachJobOncePerRun) {
    for (const int helpers : {0, 1, 3}) {
        SCOPED_TRACE(helpers);
        WorkerPool pool(helpers);
        for (const int count : {0, 1, 2, 7, 300}) {
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            for (int round = 0; round < 3; ++round) pool.Run(count, [&](int i) { ++runs[i]; });
            for (const auto& r : runs) EXPECT_EQ(r.load(), 3);
        }
    }
}

// Helpers woken ahead of a run take its jobs as usual; a wake that no run follows, or one
// that comes while they are awake, leaves the pool able to run and to shut down.
TEST(RenderWorkerPool, WakingAheadOfARunKeepsEachJobOnce) {
    for (const int helpers : {0, 1, 3}) {
        SCOPED_TRACE(helpers);
        WorkerPool pool(helpers);
        std::vector<std::atomic<int>> runs(50);
        for (int round = 0; round < 3; ++round) {
            pool.Wake();
            if (round == 1) pool.Wake();
            pool.Run(static_cast<int>(runs.size()), [&](int i) { ++runs[i]; });
        }
        for (const auto& r : runs) EXPECT_EQ(r.load(), 3);
        pool.Wake();
    }
}

// The second stage sees everything the first wrote: between() runs once, after the last job
// of the first stage, and before any job of the second.
TEST(RenderWorkerPool, TwoStagesRunInOrder) {
    for (const int helpers : {0, 1, 3}) {
        WorkerPool pool(helpers);
        for (const auto& [first, second] : {std::pair{0, 5}, {1, 1}, {5, 0}, {40, 300}}) {
            SCOPED_TRACE(testing::Message() << helpers << " helpers, " << first << " + " << second);
            std::vector<int> written(static_cast<std::size_t>(first), 0);
            int betweens = 0, sum = 0;
            std::atomic<int> wrong{0}, seconds{0};
            pool.Run(
                first, [&](int i) { written[i] = i + 1; },
                [&] {
                    ++betweens;
                    for (int w : written) sum += w;
                },
                second,
                [&](int) {
                    if (sum != first * (first + 1) / 2) ++wrong;
                    ++seconds;
                });
            EXPECT_EQ(betweens, 1);
            EXPECT_EQ(wrong.load(), 0);
            EXPECT_EQ(seconds.load(), second);
        }
    }
}

// lead() runs on the calling thread while the first stage runs, and jobs of the first stage
// may wait for what it hands over: with helpers they take what it has published so far, with
// none they run after it.
TEST(RenderWorkerPool, FirstStageJobsWaitForTheLeadOnTheCallingThread) {
    for (const int helpers : {0, 1, 3}) {
        SCOPED_TRACE(helpers);
        WorkerPool pool(helpers);
        constexpr int kJobs = 24;
        std::vector<int> handed(kJobs, 0);
        std::atomic<int> published{0}, wrong{0}, seconds{0};
        std::thread::id leadThread;
        int betweenSaw = -1;
        pool.Run(
            [&] {
                leadThread = std::this_thread::get_id();
                for (int i = 0; i < kJobs; ++i) {
                    handed[i] = 10 * i;
                    published.store(i + 1, std::memory_order_release);
                }
            },
            kJobs,
            [&](int i) {
                SpinUntil([&] { return published.load(std::memory_order_acquire) > i; });
                if (handed[i] != 10 * i) ++wrong;
            },
            [&] { betweenSaw = published.load(); }, 5, [&](int) { ++seconds; });
        EXPECT_EQ(leadThread, std::this_thread::get_id());
        EXPECT_EQ(wrong.load(), 0);
        EXPECT_EQ(betweenSaw, kJobs);
        EXPECT_EQ(seconds.load(), 5);
    }
}

}  // namespace
}  // namespace engine::detail

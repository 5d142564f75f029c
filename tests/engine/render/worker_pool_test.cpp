// The draw pool runs every job once per run, whatever the number of helpers, and a run
// started ahead can wait on what the caller does before it finishes the run.
#include <gtest/gtest.h>

#include <atomic>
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

TEST(RenderWorkerPool, StartedJobsWaitOnTheCallersProgress) {
    for (const int helpers : {0, 3}) {
        SCOPED_TRACE(helpers);
        WorkerPool pool(helpers);
        for (int round = 0; round < 20; ++round) {
            // Each job reads a value the caller publishes after Start; it must see it.
            constexpr int kJobs = 16;
            std::vector<int> values(kJobs, -1), seen(kJobs, -2);
            std::atomic<int> published{0};
            const std::function<void(int)> job = [&](int i) {
                while (published.load(std::memory_order_acquire) <= i) WorkerPool::Relax();
                seen[i] = values[i];
            };
            pool.Start(kJobs, job);
            for (int i = 0; i < kJobs; ++i) {
                values[i] = round * 100 + i;
                published.store(i + 1, std::memory_order_release);
            }
            pool.Finish();
            for (int i = 0; i < kJobs; ++i) EXPECT_EQ(seen[i], round * 100 + i);
        }
    }
}

}  // namespace
}  // namespace engine::detail

// The draw pool runs every job once per run, whatever the number of helpers and jobs, run
// after run.
#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
}  // namespace engine::detail

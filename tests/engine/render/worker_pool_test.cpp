// The draw pool runs every job once per run, whatever the number of helpers and jobs, run
// after run.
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

}  // namespace
}  // namespace engine::detail

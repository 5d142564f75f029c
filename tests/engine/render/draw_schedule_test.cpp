// The jobs of a camera's frame: gathered runs are binned before any tile is drawn from them,
// a phase's tiles come only once all its runs are binned, binning goes before drawing, and
// on several threads every job runs once, each tile's phases in turn, one thread at a time.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/render/draw_schedule.h"
#include "engine/render/worker_pool.h"

namespace engine::detail {
namespace {

using Job = DrawSchedule::Job;

testing::AssertionResult Is(const Job& job, Job::Kind kind, int index = 0, int phase = 0) {
    if (job.kind != kind) return testing::AssertionFailure() << "kind " << job.kind << ", wanted " << kind;
    if (kind == Job::kBin || kind == Job::kTile) {
        if (job.index != index || job.phase != phase)
            return testing::AssertionFailure() << "job " << job.index << " of phase " << job.phase;
    }
    return testing::AssertionSuccess();
}

TEST(RenderDrawSchedule, HandsOutBinsAsGatheredAndTilesOncePhasesAreBinned) {
    DrawSchedule s;
    s.Reset(4, 2, 2);  // runs 0-1 and 2-3
    EXPECT_TRUE(Is(s.Take(), Job::kWait));
    EXPECT_FALSE(s.Moved());
    s.Gathered(1);
    EXPECT_TRUE(s.Moved());
    EXPECT_TRUE(Is(s.Take(), Job::kBin, 0, 0));
    EXPECT_TRUE(Is(s.Take(), Job::kWait));
    s.Gathered(3);
    EXPECT_TRUE(Is(s.Take(), Job::kBin, 1, 0));
    EXPECT_FALSE(s.Binned(1));  // run 0 is still being binned
    EXPECT_TRUE(s.Binned(0));   // the phase's last
    // Run 2 is gathered: binning goes first, and phase 0 is not opened yet.
    EXPECT_TRUE(Is(s.Take(), Job::kBin, 2, 1));
    EXPECT_TRUE(Is(s.Take(), Job::kWait));
    s.Open(0);
    EXPECT_TRUE(Is(s.Take(), Job::kTile, 0, 0));
    s.Gathered(4);
    EXPECT_TRUE(Is(s.Take(), Job::kBin, 3, 1));
    EXPECT_TRUE(Is(s.Take(), Job::kTile, 1, 0));
    EXPECT_TRUE(Is(s.Take(), Job::kWait));  // phase 1 is binning
    EXPECT_FALSE(s.Binned(3));
    EXPECT_TRUE(s.Binned(2));
    s.Open(1);
    EXPECT_TRUE(Is(s.Take(), Job::kTile, 0, 1));
    EXPECT_TRUE(Is(s.Take(), Job::kTile, 1, 1));
    EXPECT_TRUE(Is(s.Take(), Job::kDone));
    EXPECT_TRUE(s.Moved());
}

// The runs fall into the phases in order, each phase with some, the first with few, and
// every run in the phase PhaseOf names.
TEST(RenderDrawSchedule, PhasesSplitTheRunsWithAShortFirstOne) {
    for (const auto& [runs, phases] : {std::pair{1, 1}, {2, 2}, {3, 2}, {4, 2}, {7, 3}, {12, 6}, {47, 6}, {64, 8}}) {
        SCOPED_TRACE(testing::Message() << runs << " runs, " << phases << " phases");
        DrawSchedule s;
        s.Reset(runs, phases, 1);
        EXPECT_EQ(s.PhaseStart(0), 0);
        EXPECT_EQ(s.PhaseStart(phases), runs);
        if (phases > 1) {
            EXPECT_LE(s.PhaseStart(1), DrawSchedule::kFirstRuns);
        }
        for (int p = 0; p < phases; ++p) {
            EXPECT_LT(s.PhaseStart(p), s.PhaseStart(p + 1)) << "phase " << p;
            for (int r = s.PhaseStart(p); r < s.PhaseStart(p + 1); ++r) EXPECT_EQ(s.PhaseOf(r), p) << "run " << r;
        }
    }
}

// Once a later phase opens, its tiles come before the earlier phase's: a tile drawn before
// it opened takes it up at once, and one whose phase before is not drawn yet is passed over,
// for the thread that draws that to go on with.
TEST(RenderDrawSchedule, TheLatestOpenPhasesTilesComeFirst) {
    DrawSchedule s;
    s.Reset(2, 2, 2);  // run 0, then run 1
    s.Gathered(2);
    EXPECT_TRUE(Is(s.Take(), Job::kBin, 0, 0));
    EXPECT_TRUE(s.Binned(0));
    s.Open(0);
    EXPECT_TRUE(Is(s.Take(), Job::kBin, 1, 1));
    EXPECT_TRUE(Is(s.Take(), Job::kTile, 0, 0));
    EXPECT_TRUE(s.Claim(0, 0));
    EXPECT_EQ(s.Drawn(0, 0), -1);  // phase 1 is still binning
    EXPECT_TRUE(s.Binned(1));
    s.Open(1);
    EXPECT_TRUE(Is(s.Take(), Job::kTile, 0, 1));
    EXPECT_TRUE(s.Claim(0, 1));
    EXPECT_TRUE(Is(s.Take(), Job::kTile, 1, 1));
    EXPECT_FALSE(s.Claim(1, 1));
    EXPECT_TRUE(Is(s.Take(), Job::kTile, 1, 0));
    EXPECT_TRUE(s.Claim(1, 0));
    EXPECT_EQ(s.Drawn(1, 0), 1);
    EXPECT_TRUE(Is(s.Take(), Job::kDone));
}

// A frame with nothing gathered still has its tiles cleared: its one phase, opened before
// any job is taken, hands them out; with no tiles either, there is nothing to do.
TEST(RenderDrawSchedule, APhaseWithoutRunsHandsOutItsTilesOnceOpened) {
    for (const int tiles : {0, 3}) {
        SCOPED_TRACE(tiles);
        DrawSchedule s;
        s.Reset(0, 1, tiles);
        s.Gathered(0);
        s.Open(0);
        for (int t = 0; t < tiles; ++t) EXPECT_TRUE(Is(s.Take(), Job::kTile, t, 0));
        EXPECT_TRUE(Is(s.Take(), Job::kDone));
    }
}

// A tile handed out while its phase before is still being drawn is left to the thread
// drawing it, which goes on with it once done; one whose phase before is drawn by then is
// drawn by the thread it is handed out to.
TEST(RenderDrawSchedule, ATileWhosePhaseBeforeIsDrawingIsLeftToItsDrawer) {
    for (const bool drawnFirst : {false, true}) {
        SCOPED_TRACE(drawnFirst);
        DrawSchedule s;
        s.Reset(2, 2, 1);
        s.Gathered(2);
        EXPECT_TRUE(Is(s.Take(), Job::kBin, 0, 0));
        EXPECT_TRUE(Is(s.Take(), Job::kBin, 1, 1));
        EXPECT_TRUE(s.Binned(0));
        s.Open(0);
        EXPECT_TRUE(Is(s.Take(), Job::kTile, 0, 0));
        EXPECT_TRUE(s.Claim(0, 0));
        EXPECT_TRUE(s.Binned(1));
        if (drawnFirst) {
            EXPECT_EQ(s.Drawn(0, 0), -1);  // phase 1 is not open yet
            s.Open(1);
            EXPECT_TRUE(Is(s.Take(), Job::kTile, 0, 1));
            EXPECT_TRUE(s.Claim(0, 1));
        } else {
            s.Open(1);
            EXPECT_TRUE(Is(s.Take(), Job::kTile, 0, 1));
            EXPECT_FALSE(s.Claim(0, 1));
            EXPECT_EQ(s.Drawn(0, 0), 1);
        }
        EXPECT_EQ(s.Drawn(0, 1), -1);
        EXPECT_TRUE(Is(s.Take(), Job::kDone));
    }
}

// Threads working through a frame as the render system does, while one gathers: each bin
// job once, every run binned before its phase's tiles, and each tile's phases in order, one
// at a time.
TEST(RenderDrawSchedule, ThreadsRunEveryJobOnceAndEachTilesPhasesInTurn) {
    for (const auto& [runs, phases, tiles] : {std::tuple{1, 1, 5}, {7, 3, 0}, {24, 6, 40}}) {
        SCOPED_TRACE(testing::Message() << runs << " runs, " << phases << " phases, " << tiles << " tiles");
        DrawSchedule s;
        for (int round = 0; round < 3; ++round) {
            s.Reset(runs, phases, tiles);
            std::vector<std::atomic<int>> binnedRuns(runs), drawn(static_cast<std::size_t>(tiles) * phases);
            std::vector<std::atomic<int>> tilePhase(tiles), opened(phases);
            std::atomic<int> wrong{0};
            auto work = [&] {
                for (;;) {
                    const Job job = s.Take();
                    if (job.kind == Job::kDone) return;
                    if (job.kind == Job::kWait) {
                        SpinUntil([&] { return s.Moved(); });
                    } else if (job.kind == Job::kBin) {
                        ++binnedRuns[job.index];
                        if (s.Binned(job.index)) {
                            for (int r = s.PhaseStart(job.phase); r < s.PhaseStart(job.phase + 1); ++r)
                                if (binnedRuns[r].load() != 1) ++wrong;
                            ++opened[job.phase];
                            s.Open(job.phase);
                        }
                    } else {
                        // The job's index stands for the tile itself here.
                        const int tile = job.index;
                        if (!s.Claim(tile, job.phase)) continue;
                        for (int p = job.phase; p >= 0; p = s.Drawn(tile, p)) {
                            if (opened[p].load() != 1) ++wrong;
                            if (tilePhase[tile].exchange(-1) != p) ++wrong;
                            ++drawn[static_cast<std::size_t>(tile) * phases + p];
                            tilePhase[tile].store(p + 1);
                        }
                    }
                }
            };
            std::vector<std::thread> threads;
            for (int t = 0; t < 3; ++t) threads.emplace_back(work);
            for (int r = 1; r <= runs; ++r) {
                s.Gathered(r);
                std::this_thread::yield();
            }
            work();
            for (std::thread& t : threads) t.join();
            EXPECT_EQ(wrong.load(), 0);
            for (const auto& b : binnedRuns) EXPECT_EQ(b.load(), 1);
            for (const auto& d : drawn) EXPECT_EQ(d.load(), 1);
            for (const auto& o : opened) EXPECT_EQ(o.load(), 1);
        }
    }
}

}  // namespace
}  // namespace engine::detail

#pragma once
// Private to the render module: which job of a camera's frame a pool thread takes next.
//
// The main thread gathers the camera's draws in runs of renderers. Each gathered run is
// binned (planned and sorted into tile lists) by whichever thread asks first; the runs fall
// into a few phases, and once every run of a phase is binned and its tiles ordered, the
// tiles of that phase are handed out, while later runs are still being gathered. Binning
// comes before drawing, so the gathering is never waited for longer than needed; then the
// latest open phase's tiles, so a tile whose earlier phases were drawn before it opened
// does not wait for all the earlier phases' tiles to be handed out and end the frame alone.
// A tile handed out while its phase before is not drawn yet is not waited for: the thread
// drawing that goes on with it, which also keeps the tile's pixels in that thread's cache.
#include <algorithm>
#include <atomic>
#include <vector>

namespace engine::detail {

class DrawSchedule {
public:
    static constexpr int kMostPhases = 8;

    struct Job {
        enum Kind {
            kBin,   // bin run `index`
            kTile,  // draw the `index`th tile of phase `phase`'s order
            kWait,  // nothing yet: the gathering or a phase's binning is behind
            kDone,  // every job has been handed out
        };
        Kind kind = kDone;
        int index = 0;
        int phase = 0;
    };

    // A new frame: `runs` runs in `phases` phases (at most kMostPhases, and no more than
    // there are runs unless there are none), `tiles` tile jobs per phase. Nothing is gathered
    // yet; a phase without runs is to be ordered and opened before any job is taken.
    void Reset(int runs, int phases, int tiles);

    // Runs of the first phase, when there are more phases: few, so that drawing starts soon
    // after the gathering does (the first draws, the backgrounds, are mostly the largest).
    // The later phases share the other runs evenly.
    static constexpr int kFirstRuns = 2;

    int phases() const { return phases_; }
    // The first run of `phase` (phases() gives the end).
    int PhaseStart(int phase) const {
        if (phase <= 0) return 0;
        if (phase >= phases_) return runs_;
        // Never longer than an even share, so that no phase is left without runs.
        const int first = std::min(runs_, std::clamp(runs_ / phases_, 1, kFirstRuns));
        return first + (runs_ - first) * (phase - 1) / (phases_ - 1);
    }
    int PhaseOf(int run) const;

    // The gathering thread: runs [0, runs) are gathered (and published before this call).
    void Gathered(int runs) { gathered_.store(runs, std::memory_order_release); }
    int gathered() const { return gathered_.load(std::memory_order_acquire); }
    // The next job for the calling thread.
    Job Take();
    // Whether Take() may hand out something now, or has nothing left: for waiting on kWait.
    bool Moved() const;
    // A bin job has finished; true when it was its phase's last, and the caller is to order
    // the phase's tiles and then call Open.
    bool Binned(int run);
    // The phase's tile order is written: its tiles may be handed out.
    void Open(int phase) { ready_[phase].store(true); }
    // A tile handed out for `phase` (`tile` < the tile jobs of Reset): true when the calling
    // thread is to draw it; false when its phase before is still being drawn (the thread
    // drawing that goes on with it) or another thread has gone on with it already.
    bool Claim(int tile, int phase);
    // After drawing `tile` in `phase`: the tile's next phase, when it is open and the calling
    // thread is to draw it as well, else -1.
    int Drawn(int tile, int phase);

private:
    int runs_ = 0, phases_ = 1, tiles_ = 0;
    std::atomic<int> gathered_{0};
    std::atomic<int> nextBin_{0};
    std::atomic<int> nextTile_[kMostPhases] = {};
    std::atomic<int> binned_[kMostPhases] = {};  // runs of each phase binned
    std::atomic<bool> ready_[kMostPhases] = {};
    // Per tile, the phases drawn; per phase and tile, whether a thread has taken it on.
    std::vector<std::atomic<int>> drawn_;
    std::vector<std::atomic<bool>> claimed_;
};

}  // namespace engine::detail

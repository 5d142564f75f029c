#include "engine/render/draw_schedule.h"

#include <algorithm>

namespace engine::detail {

void DrawSchedule::Reset(int runs, int phases, int tiles) {
    runs_ = std::max(runs, 0);
    phases_ = std::clamp(phases, 1, kMostPhases);
    tiles_ = std::max(tiles, 0);
    const std::size_t claims = static_cast<std::size_t>(tiles_) * phases_;
    if (drawn_.size() < static_cast<std::size_t>(tiles_)) drawn_ = std::vector<std::atomic<int>>(tiles_);
    if (claimed_.size() < claims) claimed_ = std::vector<std::atomic<bool>>(claims);
    for (int t = 0; t < tiles_; ++t) drawn_[t].store(0, std::memory_order_relaxed);
    for (std::size_t c = 0; c < claims; ++c) claimed_[c].store(false, std::memory_order_relaxed);
    gathered_.store(0, std::memory_order_relaxed);
    nextBin_.store(0, std::memory_order_relaxed);
    for (int p = 0; p < kMostPhases; ++p) {
        nextTile_[p].store(0, std::memory_order_relaxed);
        binned_[p].store(0, std::memory_order_relaxed);
        ready_[p].store(false, std::memory_order_relaxed);
    }
}

int DrawSchedule::PhaseOf(int run) const {
    int phase = 0;
    while (phase + 1 < phases_ && PhaseStart(phase + 1) <= run) ++phase;
    return phase;
}

DrawSchedule::Job DrawSchedule::Take() {
    // Binning first: it is what later tiles wait for.
    int run = nextBin_.load(std::memory_order_relaxed);
    while (run < gathered_.load(std::memory_order_acquire)) {
        if (nextBin_.compare_exchange_weak(run, run + 1, std::memory_order_relaxed))
            return {Job::kBin, run, PhaseOf(run)};
    }
    // The latest open phase first: its tiles whose phase before is drawn by now were left
    // behind when it opened, and would otherwise wait for every tile of the earlier phases.
    // The others are drawn by the threads that draw their phase before.
    bool open = true;
    for (int phase = phases_ - 1; phase >= 0; --phase) {
        if (!ready_[phase].load(std::memory_order_acquire)) {
            open = false;
            continue;
        }
        if (nextTile_[phase].load(std::memory_order_relaxed) >= tiles_) continue;
        const int job = nextTile_[phase].fetch_add(1, std::memory_order_relaxed);
        if (job < tiles_) return {Job::kTile, job, phase};
    }
    // The last phase opens only once every run is binned.
    return {open ? Job::kDone : Job::kWait, 0, 0};
}

bool DrawSchedule::Moved() const {
    if (nextBin_.load(std::memory_order_relaxed) < gathered_.load(std::memory_order_acquire)) return true;
    bool open = true;
    for (int phase = 0; phase < phases_; ++phase) {
        if (!ready_[phase].load(std::memory_order_acquire)) {
            open = false;
        } else if (nextTile_[phase].load(std::memory_order_relaxed) < tiles_) {
            return true;
        }
    }
    return open;
}

// A tile's phase is drawn once: by the thread it is handed out to, if the phase before is
// drawn by then, else by the thread that drew that one, if the phase is open by then. Both
// sides publish before they look (the phase's opening, the phase before being drawn) in one
// order of every thread's steps, so at least one of them sees the other's; the claim flag
// settles which one draws.
bool DrawSchedule::Claim(int tile, int phase) {
    if (phase == 0) return true;
    if (drawn_[tile].load() < phase) return false;
    return !claimed_[static_cast<std::size_t>(phase) * tiles_ + tile].exchange(true);
}

int DrawSchedule::Drawn(int tile, int phase) {
    drawn_[tile].store(phase + 1);
    const int next = phase + 1;
    if (next >= phases_ || !ready_[next].load()) return -1;
    return claimed_[static_cast<std::size_t>(next) * tiles_ + tile].exchange(true) ? -1 : next;
}

bool DrawSchedule::Binned(int run) {
    const int phase = PhaseOf(run);
    const int runs = PhaseStart(phase + 1) - PhaseStart(phase);
    return binned_[phase].fetch_add(1, std::memory_order_acq_rel) + 1 == runs;
}

}  // namespace engine::detail

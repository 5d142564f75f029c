#include "engine/render/worker_pool.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::detail {

namespace {

// How long a thread spins for jobs of a run that are running elsewhere before it yields.
constexpr int kSpins = 1 << 14;
// How long a helper looks for the next run before it sleeps. A frame runs the pool once per
// camera, and between runs the main thread gathers the next frame's draws: helpers spinning
// through that would take the processor from it on a busy machine.
constexpr int kLookSpins = 1 << 8;
// How long a helper woken ahead of a run looks for it before it sleeps again: longer than the
// visibility pass of a battle frame.
constexpr int kAheadSpins = 1 << 15;

void Relax() {
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins awhile, then yields, until `done()`: what is awaited runs on another thread and
// ends soon, unless that thread lost its processor.
template <typename Done>
void Await(Done done) {
    for (int i = 0; !done(); ++i) {
        if (i < kSpins) {
            Relax();
        } else {
            std::this_thread::yield();
        }
    }
}

}  // namespace

void SpinUntil(const std::function<bool()>& done) {
    Await(done);
}

WorkerPool::WorkerPool(int threads) {
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
}

void WorkerPool::TakeJobs(Batch& batch) {
    for (int i = batch.next.fetch_add(1); i < batch.count; i = batch.next.fetch_add(1)) {
        if (i < batch.firstCount) {
            (*batch.first)(i);
            if (batch.firstFinished.fetch_add(1, std::memory_order_acq_rel) + 1 == batch.firstCount) {
                if (batch.between) (*batch.between)();
                batch.opened.store(true, std::memory_order_release);
            }
        } else {
            // Every job of the first stage has been handed out, so each ends without this one.
            Await([&] { return batch.opened.load(std::memory_order_acquire); });
            (*batch.second)(i - batch.firstCount);
        }
        batch.finished.fetch_add(1, std::memory_order_release);
    }
}

void WorkerPool::Work() {
    std::uint32_t seen = 0, woken = 0;
    while (true) {
        auto idle = [&] { return run_.load(std::memory_order_acquire) == seen && !stop_; };
        for (int spins = kLookSpins;;) {
            for (int i = 0; i < spins && idle(); ++i) Relax();
            if (!idle()) break;
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !idle() || wakes_ != woken; });
            woken = wakes_;
            if (!idle()) break;
            spins = kAheadSpins;  // woken ahead of a run
        }
        if (stop_) return;
        seen = run_.load(std::memory_order_acquire);
        // Counted before the batch is read, so Run cannot return while this helper has it.
        ++users_;
        if (Batch* batch = batch_.load()) TakeJobs(*batch);
        --users_;
    }
}

void WorkerPool::Wake() {
    if (workers_.empty()) return;
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    wake_.notify_all();
}

void WorkerPool::Run(int count, const std::function<void(int)>& job) {
    Run(count, job, {}, 0, {});
}

void WorkerPool::Run(int firstCount, const std::function<void(int)>& first,
                     const std::function<void()>& between, int secondCount,
                     const std::function<void(int)>& second) {
    Run({}, firstCount, first, between, secondCount, second);
}

void WorkerPool::Run(const std::function<void()>& lead, int firstCount,
                     const std::function<void(int)>& first, const std::function<void()>& between,
                     int secondCount, const std::function<void(int)>& second) {
    firstCount = std::max(firstCount, 0);
    secondCount = std::max(secondCount, 0);
    const int count = firstCount + secondCount;
    if (workers_.empty() || count <= 1) {
        if (lead) lead();
        for (int i = 0; i < firstCount; ++i) first(i);
        if (between) between();
        for (int i = 0; i < secondCount; ++i) second(i);
        return;
    }
    Batch batch{&first, firstCount, between ? &between : nullptr, &second, count};
    if (firstCount == 0) {
        if (lead) lead();
        if (between) between();
        batch.opened.store(true, std::memory_order_relaxed);
    }
    {
        std::lock_guard lock(mutex_);
        batch_.store(&batch);
        run_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    if (lead && firstCount > 0) lead();
    TakeJobs(batch);
    // The last jobs are running on helpers and end soon.
    Await([&] { return batch.finished.load(std::memory_order_acquire) == count; });
    batch_.store(nullptr);
    Await([&] { return users_.load() == 0; });
}

}  // namespace engine::detail

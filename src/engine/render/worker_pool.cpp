#include "engine/render/worker_pool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::detail {

namespace {

// How long a helper looks for the next run before it sleeps: about the gap between the
// runs of one frame.
constexpr int kSpins = 1 << 14;

void Relax() {
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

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
        (*batch.job)(i);
        batch.finished.fetch_add(1, std::memory_order_release);
    }
}

void WorkerPool::Work() {
    std::uint32_t seen = 0;
    while (true) {
        for (int i = 0; i < kSpins && run_.load(std::memory_order_acquire) == seen && !stop_; ++i) Relax();
        if (run_.load(std::memory_order_acquire) == seen) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || run_.load(std::memory_order_acquire) != seen; });
        }
        if (stop_) return;
        seen = run_.load(std::memory_order_acquire);
        // Counted before the batch is read, so Run cannot return while this helper has it.
        ++users_;
        if (Batch* batch = batch_.load()) TakeJobs(*batch);
        --users_;
    }
}

void WorkerPool::Run(int count, const std::function<void(int)>& job) {
    if (count <= 0) return;
    if (workers_.empty() || count == 1) {
        for (int i = 0; i < count; ++i) job(i);
        return;
    }
    Batch batch{&job, count};
    {
        std::lock_guard lock(mutex_);
        batch_.store(&batch);
        run_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    TakeJobs(batch);
    // The last jobs are running on helpers and end soon.
    auto await = [](auto done) {
        for (int i = 0; !done(); ++i) {
            if (i < kSpins) {
                Relax();
            } else {
                std::this_thread::yield();
            }
        }
    };
    await([&] { return batch.finished.load(std::memory_order_acquire) == count; });
    batch_.store(nullptr);
    await([&] { return users_.load() == 0; });
}

}  // namespace engine::detail

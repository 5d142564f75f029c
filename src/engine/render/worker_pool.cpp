#include "engine/render/worker_pool.h"

namespace engine::detail {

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

void WorkerPool::TakeJobs(std::unique_lock<std::mutex>& lock) {
    while (job_ != nullptr && next_ < count_) {
        const int index = next_++;
        const auto* job = job_;
        lock.unlock();
        (*job)(index);
        lock.lock();
        if (++finished_ == count_) done_.notify_all();
    }
}

void WorkerPool::Work() {
    unsigned seen = 0;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        TakeJobs(lock);
    }
}

void WorkerPool::Run(int count, const std::function<void(int)>& job) {
    if (count <= 0) return;
    if (workers_.empty() || count == 1) {
        for (int i = 0; i < count; ++i) job(i);
        return;
    }
    std::unique_lock lock(mutex_);
    job_ = &job;
    count_ = count;
    next_ = 0;
    finished_ = 0;
    ++generation_;
    wake_.notify_all();
    TakeJobs(lock);
    done_.wait(lock, [&] { return finished_ == count_; });
    job_ = nullptr;
}

}  // namespace engine::detail

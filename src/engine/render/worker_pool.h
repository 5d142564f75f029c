#pragma once
// Private to the render module: a few threads that run the bands of one draw at once.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::detail {

class WorkerPool {
public:
    // `threads` helpers besides the caller (0: everything runs on the caller).
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs job(0) .. job(count - 1), spread over the helpers and the caller, and returns
    // when all have finished.
    void Run(int count, const std::function<void(int)>& job);
    int threads() const { return static_cast<int>(workers_.size()); }

private:
    void Work();
    // Runs jobs of the current run until none are left to hand out; `lock` holds mutex_.
    void TakeJobs(std::unique_lock<std::mutex>& lock);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int count_ = 0;
    int next_ = 0;      // next job index to hand out
    int finished_ = 0;  // jobs finished in this run
    unsigned generation_ = 0;
    bool stop_ = false;
};

}  // namespace engine::detail

#pragma once
// Private to the render module: a few threads that run the bands of one draw at once.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::detail {

// Spins awhile, then yields, until `done()`: for what another thread of the same run is about
// to finish, unless that thread lost its processor.
void SpinUntil(const std::function<bool()>& done);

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
    // One run in two stages, so the helpers are woken once: first(0) .. first(firstCount -
    // 1), then between() once on the thread that finished the last of them, then
    // second(0) .. second(secondCount - 1). A job of the second stage starts only after
    // between() has returned.
    void Run(int firstCount, const std::function<void(int)>& first,
             const std::function<void()>& between, int secondCount,
             const std::function<void(int)>& second);
    // The same with lead() run on the calling thread while the helpers start on the first
    // stage; the caller takes jobs once lead() returns. Jobs of the first stage may wait for
    // what lead() hands them (with no helpers they run after it).
    void Run(const std::function<void()>& lead, int firstCount, const std::function<void(int)>& first,
             const std::function<void()>& between, int secondCount,
             const std::function<void(int)>& second);
    // A run follows soon: helpers asleep wake now and look for it awhile (about as long as a
    // battle frame's visibility pass), so that their waking overlaps the caller's work before
    // the run rather than delaying its start. Nothing to do when they are awake.
    void Wake();
    int threads() const { return static_cast<int>(workers_.size()); }

private:
    // One run's jobs, on the stack of the Run that hands them out.
    struct Batch {
        const std::function<void(int)>* first;
        int firstCount;
        const std::function<void()>* between;  // may be null
        const std::function<void(int)>* second;  // may be null when nothing follows
        int count;                             // jobs of both stages
        std::atomic<int> next{0};              // next job to hand out
        std::atomic<int> firstFinished{0};     // jobs of the first stage finished
        std::atomic<bool> opened{false};       // between() has returned
        std::atomic<int> finished{0};          // jobs finished
    };
    void Work();
    // Runs jobs of `batch` until none are left to hand out.
    static void TakeJobs(Batch& batch);

    std::vector<std::thread> workers_;
    // Helpers look for the next run a moment before they sleep on `wake_`, and take jobs
    // without the lock.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<std::uint32_t> run_{0};  // counts runs, so a helper sees that a new one began
    std::uint32_t wakes_ = 0;            // counts Wake() calls, under the lock
    std::atomic<Batch*> batch_{nullptr};  // the current run's jobs, null between runs
    // Helpers that may hold batch_: Run returns only after they have let go of its batch.
    std::atomic<int> users_{0};
    std::atomic<bool> stop_{false};
};

}  // namespace engine::detail

// Routines: the coroutine plumbing that hands waits to the scheduler, and AsyncOperation.
#include <algorithm>

#include "engine/object/object.h"
#include "engine/time/scheduler.h"
#include "engine/time/time.h"

namespace engine {

// ---- coroutine plumbing

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    detail::RoutineTask* task = p.task;
    // A nested routine has ended: control passes straight to the awaiting frame, which becomes the
    // leaf. After an error or stop the outer frame is not resumed; control returns to RunTask,
    // which destroys the whole chain from the root.
    if (p.continuation) {
        if (task != nullptr && !task->error && !task->stopped) {
            task->leaf = p.continuation;
            return p.continuation;
        }
        return std::noop_coroutine();
    }
    // The outermost frame is only marked here; RunTask calls FinishTask, which destroys it, once
    // resume() has returned.
    if (task != nullptr) task->done = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle outer) noexcept {
    detail::RoutineTask* task = outer.promise().task;
    // A routine stopped while running suspends here and never enters the inner one.
    if (task == nullptr || task->stopped || task->error) return std::noop_coroutine();
    // The inner frame shares the outer's task, so its waits are recorded there, and the next
    // resume goes to the innermost frame through leaf.
    inner.promise().task = task;
    inner.promise().continuation = outer;
    task->leaf = inner;
    return inner;
}

void Routine::promise_type::unhandled_exception() {
    // The first exception is kept for RunTask to log.
    if (task != nullptr && !task->error) task->error = std::current_exception();
}

bool detail::BeginWait(Routine::Handle h, const WaitSpec& spec) {
    RoutineTask* task = h.promise().task;
    if (task == nullptr) return false;
    RoutineScheduler* s = RoutineScheduler::TryGet();
    if (s == nullptr) return false;
    return s->BeginWait(task, spec);
}

bool RoutineHandle::IsRunning() const {
    const detail::RoutineScheduler* s = detail::RoutineScheduler::TryGet();
    return s != nullptr && s->IsRunning(*this);
}

// ---- AsyncOperation

void AsyncOperation::SetProgress(float p) {
    if (done_) return;
    progress_ = std::clamp(p, 0.0f, 1.0f);
}

void AsyncOperation::Complete() {
    if (done_) return;
    // Set before the callbacks run: one that calls Complete again returns early, and one that
    // registers another has it run at once. The swap keeps the list being walked unchanged.
    done_ = true;
    progress_ = 1.0f;
    std::vector<std::function<void(AsyncOperation&)>> callbacks;
    callbacks.swap(completed_);
    for (auto& cb : callbacks) {
        SafeCall(nullptr, "AsyncOperation completion callback", [&] { cb(*this); });
    }
}

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
    if (!callback) return;
    if (done_) {
        SafeCall(nullptr, "AsyncOperation completion callback", [&] { callback(*this); });
        return;
    }
    completed_.push_back(std::move(callback));
}

}  // namespace engine

// Routines: the scheduler behind Behaviour::StartRoutine and the waits.
//
// Each started routine is a task: the outermost coroutine frame (owned by the task) and the
// innermost frame currently suspended (nested routines run inside the same task, each
// owned by the awaiting frame). A wait records its condition in the task, so the wait
// objects themselves hold no state.
#include <algorithm>

#include "engine/object/world.h"
#include "engine/time/time.h"

namespace engine {

// ---- coroutine plumbing

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    detail::RoutineTask* task = p.task;
    if (p.continuation) {
        if (task != nullptr && !task->error && !task->stopped) {
            task->leaf = p.continuation;
            return p.continuation;
        }
        return std::noop_coroutine();
    }
    if (task != nullptr) task->done = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle outer) noexcept {
    detail::RoutineTask* task = outer.promise().task;
    if (task == nullptr || task->stopped || task->error) return std::noop_coroutine();
    inner.promise().task = task;
    inner.promise().continuation = outer;
    task->leaf = inner;
    return inner;
}

void Routine::promise_type::unhandled_exception() {
    if (task != nullptr && !task->error) task->error = std::current_exception();
}

bool detail::BeginWait(Routine::Handle h, const WaitSpec& spec) {
    RoutineTask* task = h.promise().task;
    if (task == nullptr) return false;
    World* w = World::TryGet();
    if (w == nullptr) return false;
    return w->BeginWait(task, spec);
}

bool RoutineHandle::IsRunning() const {
    const detail::World* w = detail::World::TryGet();
    return w != nullptr && w->IsRunning(*this);
}

// ---- AsyncOperation

void AsyncOperation::SetProgress(float p) {
    if (done_) return;
    progress_ = std::clamp(p, 0.0f, 1.0f);
}

void AsyncOperation::Complete() {
    if (done_) return;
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

namespace detail {

// ---- scheduler

RoutineHandle World::StartRoutine(Behaviour* host, Routine routine, std::string name) {
    if (!routine.valid()) return {};
    if (host == nullptr || host->IsDestroyed() || host->destroyRequested_ || !host->enabled_ ||
        host->gameObject_ == nullptr || !host->gameObject_->activeInHierarchy_ ||
        host->gameObject_->destroyRequested_) {
        Debug::LogError("Routine couldn't be started because '" + (host ? host->name() : std::string("?")) +
                        "' is inactive, disabled or destroyed");
        return {};
    }
    std::uint32_t index;
    if (!freeTasks_.empty()) {
        index = freeTasks_.back();
        freeTasks_.pop_back();
    } else {
        if (tasks_.empty()) {  // slot 0 stays unused so a default handle is none
            tasks_.emplace_back();
            taskGenerations_.push_back(0);
        }
        index = static_cast<std::uint32_t>(tasks_.size());
        tasks_.emplace_back();
        taskGenerations_.push_back(1);
    }
    auto task = std::make_unique<RoutineTask>();
    task->index = index;
    task->generation = taskGenerations_[index];
    task->sequence = ++taskSequence_;
    task->host = host;
    task->name = std::move(name);
    Routine::Handle h = routine.Release();
    h.promise().task = task.get();
    task->root = h;
    task->leaf = h;
    RoutineTask* raw = task.get();
    tasks_[index] = std::move(task);
    taskOrder_.push_back(raw);
    host->routines_.push_back(index);
    ++liveTasks_;
    const RoutineHandle handle{index, raw->generation};
    RunTask(raw);  // up to its first wait
    return handle;
}

bool World::IsRunning(RoutineHandle h) const {
    if (h.index == 0 || h.index >= tasks_.size()) return false;
    if (taskGenerations_[h.index] != h.generation) return false;
    const RoutineTask* t = tasks_[h.index].get();
    return t != nullptr && !t->done && !t->stopped && !t->error;
}

void World::RunTask(RoutineTask* task) {
    // A suspension through an awaitable that records no wait leaves None: resumed next frame.
    task->wait = WaitKind::None;
    task->waitFrame = time_.frameCount;
    ++task->running;
    task->leaf.resume();
    --task->running;
    if (task->running > 0) return;
    if (task->error) {
        std::string message = "unknown exception";
        try {
            std::rethrow_exception(task->error);
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
        }
        LogException(task->host, task->name.empty() ? "routine" : "routine " + task->name, message);
        FinishTask(task);
        return;
    }
    if (task->done || task->stopped) FinishTask(task);
}

void World::FinishTask(RoutineTask* task) {
    const std::uint32_t index = task->index;
    if (index >= tasks_.size() || tasks_[index].get() != task) return;
    task->done = true;
    Behaviour* host = task->host;
    auto& owned = host->routines_;
    owned.erase(std::remove(owned.begin(), owned.end(), index), owned.end());
    std::replace(taskOrder_.begin(), taskOrder_.end(), task, static_cast<RoutineTask*>(nullptr));
    std::unique_ptr<RoutineTask> holder = std::move(tasks_[index]);
    ++taskGenerations_[index];
    freeTasks_.push_back(index);
    --liveTasks_;
    // Destroying the outermost frame destroys the nested ones it owns. Locals' destructors
    // may call back into the engine; the task is already unlinked.
    std::coroutine_handle<> root = task->root;
    task->root = {};
    if (root) root.destroy();
}

void World::StopRoutine(RoutineHandle h) {
    if (!IsRunning(h)) return;
    RoutineTask* t = tasks_[h.index].get();
    t->stopped = true;
    if (t->running == 0) FinishTask(t);
}

void World::StopRoutinesNamed(Behaviour* host, std::string_view name) {
    const std::vector<std::uint32_t> owned = host->routines_;
    for (std::uint32_t index : owned) {
        RoutineTask* t = index < tasks_.size() ? tasks_[index].get() : nullptr;
        if (t != nullptr && t->host == host && t->name == name) StopRoutine({index, t->generation});
    }
}

void World::StopAllRoutines(Behaviour* host) {
    if (host->routines_.empty()) return;
    const std::vector<std::uint32_t> owned = host->routines_;
    for (std::uint32_t index : owned) {
        RoutineTask* t = index < tasks_.size() ? tasks_[index].get() : nullptr;
        if (t != nullptr && t->host == host) StopRoutine({index, t->generation});
    }
}

bool World::BeginWait(RoutineTask* task, const WaitSpec& spec) {
    task->wait = spec.kind;
    task->waitFrame = time_.frameCount;
    task->waitSeconds = spec.seconds;
    task->waitStart = spec.kind == WaitKind::SecondsRealtime ? time_.realtime : time_.time;
    task->predicate = spec.predicate ? *spec.predicate : std::function<bool()>();
    task->operation = spec.operation;
    task->operationRaw = spec.operationRaw;
    task->other = spec.other;
    if (spec.kind == WaitKind::FixedUpdate) {
        task->waitPass = fixedPass_;
        fixedWaits_ = true;
    }
    if (spec.kind == WaitKind::EndOfFrame) {
        task->waitPass = endOfFramePass_;
        endOfFrameWaits_ = true;
    }
    return true;
}

namespace {

constexpr double kTimeEpsilon = 1e-6;

bool ReadyInRoutinesPhase(World& w, RoutineTask& t) {
    const TimeState& time = w.time();
    if (time.frameCount <= t.waitFrame) return false;
    switch (t.wait) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            return time.time - t.waitStart + kTimeEpsilon >= t.waitSeconds;
        case WaitKind::SecondsRealtime:
            return time.realtime - t.waitStart + kTimeEpsilon >= t.waitSeconds;
        case WaitKind::Until:
        case WaitKind::While: {
            bool value = false;
            const bool ok = SafeCall(t.host, t.wait == WaitKind::Until ? "WaitUntil" : "WaitWhile",
                                     [&] { value = t.predicate && t.predicate(); });
            if (!ok) {
                t.stopped = true;  // the predicate threw: the routine ends
                return false;
            }
            return t.wait == WaitKind::Until ? value : !value;
        }
        case WaitKind::Operation: {
            const AsyncOperation* op = t.operation ? t.operation.get() : t.operationRaw;
            return op == nullptr || op->isDone();
        }
        case WaitKind::OtherRoutine:
            return !t.other.IsRunning();
        default:
            return false;
    }
}

}  // namespace

void World::ResumeWhere(bool (*ready)(World&, RoutineTask&)) {
    const std::size_t n = taskOrder_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineTask* t = taskOrder_[i];
        if (t == nullptr || t->done || t->running > 0) continue;
        if (t->stopped) {
            FinishTask(t);
            continue;
        }
        if (!ready(*this, *t)) {
            if (t->stopped && t->running == 0) FinishTask(t);
            continue;
        }
        RunTask(t);
    }
    taskOrder_.erase(std::remove(taskOrder_.begin(), taskOrder_.end(), static_cast<RoutineTask*>(nullptr)),
                     taskOrder_.end());
}

void World::ResumeRoutines() {
    ResumeWhere([](World& w, RoutineTask& t) {
        switch (t.wait) {
            case WaitKind::EndOfFrame:
            case WaitKind::FixedUpdate:
                return false;
            default:
                return ReadyInRoutinesPhase(w, t);
        }
    });
}

void World::ResumeFixedUpdateWaits() {
    ++fixedPass_;
    if (!fixedWaits_) return;
    fixedWaits_ = false;  // set again by the waits found still pending and by new ones
    ResumeWhere([](World& w, RoutineTask& t) {
        if (t.wait != WaitKind::FixedUpdate) return false;
        if (t.waitPass < w.fixedPass_) return true;
        w.fixedWaits_ = true;
        return false;
    });
}

void World::ResumeEndOfFrameWaits() {
    ++endOfFramePass_;
    if (!endOfFrameWaits_) return;
    endOfFrameWaits_ = false;
    ResumeWhere([](World& w, RoutineTask& t) {
        if (t.wait != WaitKind::EndOfFrame) return false;
        if (t.waitPass < w.endOfFramePass_) return true;
        w.endOfFrameWaits_ = true;
        return false;
    });
}

}  // namespace detail
}  // namespace engine

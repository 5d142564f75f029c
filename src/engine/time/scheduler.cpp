// The routine scheduler behind Behaviour::StartRoutine and the waits.
#include "engine/time/scheduler.h"

#include <algorithm>
#include <stdexcept>

#include "engine/base/base.h"
#include "engine/object/world.h"
#include "engine/time/time.h"

namespace engine::detail {

RoutineScheduler::RoutineScheduler(TimeState& time) : time_(time) {}

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
    // Events outliving the engine forget it.
    for (RoutineEvent* e : waitedEvents_) {
        e->scheduler_ = nullptr;
        e->waiters_.clear();
    }
}

RoutineScheduler& RoutineScheduler::Get() {
    RoutineScheduler* s = TryGet();
    if (s == nullptr) throw std::logic_error("no engine: construct an engine::Engine first");
    return *s;
}

RoutineScheduler* RoutineScheduler::TryGet() {
    Engine* e = Engine::Current();
    return e ? &e->routines() : nullptr;
}

RoutineHandle RoutineScheduler::Start(Behaviour* host, Routine routine, std::string name) {
    if (!routine.valid()) return {};
    if (!World::CanRunRoutines(host)) {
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
    RoutineTask* task = NewTask();
    task->index = index;
    task->generation = taskGenerations_[index];
    task->sequence = ++taskSequence_;
    task->host = host;
    task->hostTransform = host->transform();
    task->name = std::move(name);
    Routine::Handle h = routine.Release();
    h.promise().task = task;
    task->root = h;
    task->leaf = h;
    RoutineTask* raw = task;
    tasks_[index] = task;
    taskOrder_.push_back(raw);
    host->routines_.push_back(index);
    ++liveTasks_;
    const RoutineHandle handle{index, raw->generation};
    RunTask(raw);  // up to its first wait
    return handle;
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    if (h.index == 0 || h.index >= tasks_.size()) return false;
    if (taskGenerations_[h.index] != h.generation) return false;
    const RoutineTask* t = tasks_[h.index];
    return t != nullptr && !t->done && !t->stopped && !t->error;
}

void RoutineScheduler::RunTask(RoutineTask* task) {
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

void RoutineScheduler::FinishTask(RoutineTask* task) {
    const std::uint32_t index = task->index;
    if (index >= tasks_.size() || tasks_[index] != task) return;
    task->done = true;
    Behaviour* host = task->host;
    auto& owned = host->routines_;
    owned.erase(std::remove(owned.begin(), owned.end(), index), owned.end());
    finished_.push_back(task);
    tasks_[index] = nullptr;
    ++taskGenerations_[index];
    freeTasks_.push_back(index);
    --liveTasks_;
    // Destroying the outermost frame destroys the nested ones it owns. Locals' destructors
    // may call back into the engine; the task is already unlinked.
    std::coroutine_handle<> root = task->root;
    task->root = {};
    if (root) root.destroy();
    task->predicate = nullptr;
    task->operation.reset();
}

void RoutineScheduler::Stop(RoutineHandle h) {
    if (!IsRunning(h)) return;
    RoutineTask* t = tasks_[h.index];
    t->stopped = true;
    if (t->running == 0) FinishTask(t);
}

void RoutineScheduler::StopNamed(Behaviour* host, std::string_view name) {
    const std::vector<std::uint32_t> owned = host->routines_;
    for (std::uint32_t index : owned) {
        RoutineTask* t = index < tasks_.size() ? tasks_[index] : nullptr;
        if (t != nullptr && t->host == host && t->name == name) Stop({index, t->generation});
    }
}

void RoutineScheduler::StopAll(Behaviour* host) {
    if (host->routines_.empty()) return;
    const std::vector<std::uint32_t> owned = host->routines_;
    for (std::uint32_t index : owned) {
        RoutineTask* t = index < tasks_.size() ? tasks_[index] : nullptr;
        if (t != nullptr && t->host == host) Stop({index, t->generation});
    }
}

void RoutineScheduler::StopEverything() {
    for (RoutineTask* t : taskOrder_) {
        if (!t->done) {
            t->stopped = true;
            if (t->running == 0) FinishTask(t);
        }
    }
}

bool RoutineScheduler::BeginWait(RoutineTask* task, const WaitSpec& spec) {
    task->wait = spec.kind;
    task->waitFrame = time_.frameCount;
    task->waitSeconds = spec.seconds;
    task->waitStart = spec.kind == WaitKind::SecondsRealtime ? time_.realtime : time_.time;
    // Frame and time waits, nearly all of them, carry nothing more: the held predicate and
    // operation are only touched when this wait or the one before has them.
    const bool more = spec.predicate != nullptr || spec.operation || spec.operationRaw != nullptr ||
                      spec.other != RoutineHandle{};
    if (more || task->waitsOnMore) {
        task->predicate = spec.predicate ? *spec.predicate : std::function<bool()>();
        task->operation = spec.operation;
        task->operationRaw = spec.operationRaw;
        task->other = spec.other;
        task->waitsOnMore = more;
    }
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

bool ReadyInRoutinesPhase(RoutineScheduler& w, RoutineTask& t) {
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

template <class Ready>
void RoutineScheduler::ResumeWhere(Ready ready) {
    // The tasks and their coroutine frames lie all over the heap: each task is fetched a few
    // steps ahead, and the frame it will resume a little later, once the task has arrived.
    // An ended task's memory is kept until CloseUpOrder, so reading ahead is always safe.
    constexpr std::size_t kTaskAhead = 8;
    constexpr std::size_t kFrameAhead = 4;
    constexpr std::size_t kFrameLines = 4;
    const std::size_t n = taskOrder_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kTaskAhead < n) __builtin_prefetch(taskOrder_[i + kTaskAhead]);
        if (i + kFrameAhead < n) {
            // A frame's first lines: the resume point, the promise and the first locals.
            PrefetchLines(taskOrder_[i + kFrameAhead]->leaf.address(), kFrameLines);
            PrefetchLines(taskOrder_[i + kFrameAhead]->hostTransform, 2);
        }
        RoutineTask* t = taskOrder_[i];
        if (t->done || t->running > 0) continue;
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
    CloseUpOrder();
}

void RoutineScheduler::CloseUpOrder() {
    if (finished_.empty()) return;
    // FinishTask lets go of a task's frame: without a root it has ended for good (done alone
    // may still be waiting for the outer resume to finish it).
    std::erase_if(taskOrder_, [](const RoutineTask* t) { return !t->root; });
    spareTasks_.insert(spareTasks_.end(), finished_.begin(), finished_.end());
    finished_.clear();
}

RoutineTask* RoutineScheduler::NewTask() {
    if (spareTasks_.empty()) {
        constexpr std::size_t kChunk = 256;
        taskChunks_.push_back(std::make_unique<RoutineTask[]>(kChunk));
        RoutineTask* chunk = taskChunks_.back().get();
        for (std::size_t k = kChunk; k-- > 0;) spareTasks_.push_back(&chunk[k]);
    }
    RoutineTask* task = spareTasks_.back();
    spareTasks_.pop_back();
    *task = RoutineTask();
    return task;
}

void RoutineScheduler::ResumeRoutines() {
    ++routinePass_;
    ResumeWhere([](RoutineScheduler& w, RoutineTask& t) {
        switch (t.wait) {
            case WaitKind::EndOfFrame:
            case WaitKind::FixedUpdate:
                return false;
            case WaitKind::Event:  // fired before this pass began
                return t.released && t.waitPass < w.routinePass_;
            default:
                return ReadyInRoutinesPhase(w, t);
        }
    });
}

void RoutineScheduler::ResumeFixedUpdateWaits() {
    ++fixedPass_;
    if (!fixedWaits_) return;
    fixedWaits_ = false;  // set again by the waits found still pending and by new ones
    ResumeWhere([](RoutineScheduler& w, RoutineTask& t) {
        if (t.wait != WaitKind::FixedUpdate) return false;
        if (t.waitPass < w.fixedPass_) return true;
        w.fixedWaits_ = true;
        return false;
    });
}

void RoutineScheduler::ResumeEndOfFrameWaits() {
    ++endOfFramePass_;
    if (!endOfFrameWaits_) return;
    endOfFrameWaits_ = false;
    ResumeWhere([](RoutineScheduler& w, RoutineTask& t) {
        if (t.wait != WaitKind::EndOfFrame) return false;
        if (t.waitPass < w.endOfFramePass_) return true;
        w.endOfFrameWaits_ = true;
        return false;
    });
}

// ---- events

bool RoutineScheduler::WaitForEvent(RoutineTask* task, RoutineEvent& event) {
    if (event.owner_ == nullptr) {
        Stop({task->index, task->generation});  // ends at this suspension
        return true;
    }
    BeginWait(task, WaitSpec(WaitKind::Event));
    task->event = &event;
    task->released = false;
    if (event.scheduler_ == nullptr) {
        event.scheduler_ = this;
        waitedEvents_.push_back(&event);
    }
    // Waiters stopped since the last fire leave stale handles: drop them before the list grows.
    auto& waiters = event.waiters_;
    if (waiters.size() >= 16 && waiters.size() == waiters.capacity()) {
        std::erase_if(waiters, [this](RoutineHandle h) { return !IsRunning(h); });
    }
    waiters.push_back({task->index, task->generation});
    return true;
}

RoutineTask* RoutineScheduler::WaitingOn(RoutineHandle h, const RoutineEvent& event) const {
    if (!IsRunning(h)) return nullptr;
    RoutineTask* t = tasks_[h.index];
    return t->wait == WaitKind::Event && t->event == &event && !t->released ? t : nullptr;
}

std::vector<RoutineHandle> RoutineScheduler::TakeWaiters(RoutineEvent& event) {
    std::vector<RoutineHandle> waiters;
    waiters.swap(event.waiters_);
    event.scheduler_ = nullptr;
    std::erase(waitedEvents_, &event);
    return waiters;
}

void RoutineScheduler::Release(RoutineEvent& event) {
    for (RoutineHandle h : TakeWaiters(event)) {
        if (RoutineTask* t = WaitingOn(h, event)) {
            t->released = true;
            t->waitPass = routinePass_;
        }
    }
}

void RoutineScheduler::StopWaiters(RoutineEvent& event) {
    // Stopping runs the waiters' local destructors, which may wait on or destroy events:
    // the event is unregistered first and only handles are kept.
    for (RoutineHandle h : TakeWaiters(event)) {
        if (WaitingOn(h, event) != nullptr) Stop(h);
    }
}

void RoutineScheduler::StopOrphanedWaits() {
    for (;;) {
        auto orphan = std::find_if(waitedEvents_.begin(), waitedEvents_.end(),
                                   [](const RoutineEvent* e) { return e->owner_ == nullptr; });
        if (orphan == waitedEvents_.end()) return;
        StopWaiters(**orphan);
    }
}

}  // namespace engine::detail

#pragma once
// Private: the routine scheduler, owned by the Engine beside the object world. Everything
// here runs on the main thread.
//
// Each started routine is a task: the outermost coroutine frame (owned by the task) and the
// innermost frame currently suspended (nested routines run inside the same task, each owned
// by the awaiting frame). A wait records its condition in the task, so the wait objects
// themselves hold no state. Tasks live in a generation-checked slot table (a RoutineHandle is
// a slot and a generation) and are resumed in start order.
//
// Routines belong to their host behaviour: the world stops them when the host is switched
// off or destroyed (StopAll), and the host keeps the slots of its routines so that stop
// costs nothing for a behaviour without any.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/time/routine.h"
#include "engine/time/routine_event.h"

namespace engine::detail {

struct TimeState;

// Aligned to a cache line, and what every resume reads or writes comes first: with thousands
// of routines resumed each frame (one per pattern bullet) the pass is bound by memory, not work.
struct alignas(64) RoutineTask {
    std::coroutine_handle<> leaf;
    double waitStart = 0.0;
    double waitSeconds = 0.0;
    std::uint64_t waitPass = 0;  // end-of-frame / fixed pass counter when the wait began
    int waitFrame = 0;
    int running = 0;
    WaitKind wait = WaitKind::None;
    bool released = false;  // the event fired; waitPass is the Routines pass it fired in
    bool done = false;
    bool stopped = false;
    bool waitsOnMore = false;  // predicate, operation or other routine set by the last wait
    std::exception_ptr error;
    // The host's transform when the routine started: what most routines move, fetched ahead
    // with the frame. Only ever prefetched, so it may go stale harmlessly.
    const void* hostTransform = nullptr;

    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    std::uint64_t sequence = 0;
    Behaviour* host = nullptr;
    std::coroutine_handle<> root;
    std::function<bool()> predicate;
    std::shared_ptr<AsyncOperation> operation;
    AsyncOperation* operationRaw = nullptr;
    RoutineHandle other;
    const RoutineEvent* event = nullptr;
    std::string name;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(TimeState& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // The current engine's scheduler; throws std::logic_error when there is no engine.
    static RoutineScheduler& Get();
    static RoutineScheduler* TryGet();

    TimeState& time() { return time_; }

    // Runs the routine at once up to its first wait. A host that may not run routines now
    // (inactive, disabled, being destroyed) gets an error logged and a null handle.
    RoutineHandle Start(Behaviour* host, Routine routine, std::string name);
    void Stop(RoutineHandle h);
    void StopNamed(Behaviour* host, std::string_view name);
    void StopAll(Behaviour* host);
    // Stops every routine (engine shutdown).
    void StopEverything();
    bool IsRunning(RoutineHandle h) const;
    bool BeginWait(RoutineTask* task, const WaitSpec& spec);

    // The built-in phases: the Routines phase, the end of each fixed step, the end of frame.
    void ResumeRoutines();
    void ResumeFixedUpdateWaits();
    void ResumeEndOfFrameWaits();
    std::size_t count() const { return liveTasks_; }

    // ---- events (routine_event.h)
    bool WaitForEvent(RoutineTask* task, RoutineEvent& event);
    // Fire: the waiters resume in the next Routines pass.
    void Release(RoutineEvent& event);
    // The owner or the event is gone: the routines still waiting on it stop.
    void StopWaiters(RoutineEvent& event);
    // StopWaiters of every event whose owner reads as none (the world calls it after each
    // destroy batch, so waiters stop when their event's owner does).
    void StopOrphanedWaits();

private:
    void RunTask(RoutineTask* task);
    void FinishTask(RoutineTask* task);
    // Resumes, in start order, the tasks `ready(*this, task)` answers true for.
    template <class Ready>
    void ResumeWhere(Ready ready);
    // Drops ended tasks from the start order and keeps their memory for later starts.
    void CloseUpOrder();
    RoutineTask* NewTask();
    // The task behind h when it is still waiting on `event` and not yet released, else null.
    RoutineTask* WaitingOn(RoutineHandle h, const RoutineEvent& event) const;
    // Takes the event's waiters out and unregisters it.
    std::vector<RoutineHandle> TakeWaiters(RoutineEvent& event);

    TimeState& time_;
    std::vector<RoutineTask*> tasks_;  // by slot index; null: free
    std::vector<std::uint32_t> taskGenerations_;
    std::vector<std::uint32_t> freeTasks_;
    // Start order. An ended task stays listed (marked done) until the next pass closes the
    // list up, and its memory waits in finished_ until then: ending a routine costs no scan.
    std::vector<RoutineTask*> taskOrder_;
    std::vector<RoutineTask*> finished_;
    // Tasks are carved from chunks, side by side in start order, and recycled.
    std::vector<std::unique_ptr<RoutineTask[]>> taskChunks_;
    std::vector<RoutineTask*> spareTasks_;
    std::size_t liveTasks_ = 0;
    std::uint64_t taskSequence_ = 0;
    std::uint64_t fixedPass_ = 0;
    std::uint64_t endOfFramePass_ = 0;
    // Some routine may wait for the fixed step / the end of the frame: without one, those
    // passes skip the scan of every routine.
    bool fixedWaits_ = false;
    bool endOfFrameWaits_ = false;
    std::uint64_t routinePass_ = 0;  // Routines passes begun
    // Events some routine waits on (or waited on, until its next fire): each points back here.
    std::vector<RoutineEvent*> waitedEvents_;
};

}  // namespace engine::detail

#pragma once
// RoutineEvent: something routines wait for without polling (a wave script waiting until its
// group is wiped out or its boss is defeated, a boss until its laser ends).
//
//     class Boss : public Behaviour {
//         ...
//         RoutineEvent defeated{this};   // owned by the boss
//     };
//     co_await boss->defeated.Wait();    // in a wave script's routine
//     defeated.Fire();                   // the boss, when it is beaten
//
// Fire releases every routine waiting at that moment, and each resumes once, in the first
// Routines phase that begins after the fire (never inside Fire; a fire during the Routines
// phase resumes its waiters in the next frame's). A released routine no longer depends on
// the event or its owner. An event is not a latch: a fire with no waiters is lost, and a
// routine that waits again after a fire waits for the next one.
//
// The event dies with its owner: when the owner is destroyed, or the event itself, the
// routines still waiting on it are stopped as if their behaviour had been switched off.
// Waiting on an event whose owner is already gone stops the routine at once. A waiter whose
// own behaviour is switched off or destroyed stops as every routine does.
//
// A copy starts with no waiters, and waiters never pass to a copy: keep an event where it is
// made (a member, or behind a pointer; not in a vector that reallocates). Instantiate gives
// the copy of a component the copies of the events that component owned; any other copy
// keeps the original's owner.
#include <vector>

#include "engine/object/ref.h"
#include "engine/time/routine.h"

namespace engine {

class RoutineEvent;

namespace detail {
class RoutineScheduler;

// Records the wait in the routine that `h` belongs to; false when it must not suspend.
bool BeginEventWait(Routine::Handle h, RoutineEvent& event);

struct EventWait {
    RoutineEvent* event;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const { return BeginEventWait(h, *event); }
    void await_resume() const noexcept {}
};

// While a component is copied for Instantiate, the events it owns that are copied with it
// are collected here and handed to the copy. A copy constructor takes no extra parameter, so
// the copy in progress is found through the innermost live scope.
class EventCopyScope {
public:
    explicit EventCopyScope(const Object& source);
    ~EventCopyScope();
    EventCopyScope(const EventCopyScope&) = delete;
    EventCopyScope& operator=(const EventCopyScope&) = delete;
    // Makes `copy` the owner of the events copied from the source's during the scope.
    void Adopt(Object& copy);

private:
    friend class engine::RoutineEvent;
    const Object* source_;
    std::vector<RoutineEvent*> copies_;
    EventCopyScope* outer_;
};
}  // namespace detail

class RoutineEvent {
public:
    // `owner` may be any object: a behaviour declaring the event as a member passes `this`.
    explicit RoutineEvent(Object* owner);
    RoutineEvent(const RoutineEvent& other);
    RoutineEvent& operator=(const RoutineEvent&) = delete;
    ~RoutineEvent();

    // Null once the owner is destroyed.
    Object* owner() const { return owner_.get(); }
    // Releases the routines waiting now; they resume in the next Routines phase.
    void Fire();
    // co_await event.Wait();
    detail::EventWait Wait() { return {this}; }

private:
    friend class detail::RoutineScheduler;
    friend class detail::EventCopyScope;
    Ref<Object> owner_;
    // The scheduler of the waiting routines, set while there are any (or stale ones).
    detail::RoutineScheduler* scheduler_ = nullptr;
    std::vector<RoutineHandle> waiters_;
};

}  // namespace engine

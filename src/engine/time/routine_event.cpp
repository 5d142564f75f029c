// Routine events: the event's side; the waits themselves live in the scheduler.
#include "engine/time/routine_event.h"

#include "engine/time/scheduler.h"

namespace engine {

namespace detail {

namespace {
EventCopyScope* g_copyScope = nullptr;  // the innermost live scope
}  // namespace

// Live scopes form a stack linked through outer_, so they must end in the reverse order of their
// creation.
EventCopyScope::EventCopyScope(const Object& source) : source_(&source), outer_(g_copyScope) {
    g_copyScope = this;
}

EventCopyScope::~EventCopyScope() { g_copyScope = outer_; }

void EventCopyScope::Adopt(Object& copy) {
    // copies_ holds raw addresses, so the collected events must still be alive and unmoved here.
    for (RoutineEvent* e : copies_) e->owner_ = Ref<Object>(&copy);
    copies_.clear();
}

bool BeginEventWait(Routine::Handle h, RoutineEvent& event) {
    RoutineTask* task = h.promise().task;
    // False makes await_suspend resume the coroutine at once, with no wait recorded.
    if (task == nullptr) return false;
    RoutineScheduler* s = RoutineScheduler::TryGet();
    if (s == nullptr) return false;
    return s->WaitForEvent(task, event);
}

}  // namespace detail

RoutineEvent::RoutineEvent(Object* owner) : owner_(owner) {}

RoutineEvent::RoutineEvent(const RoutineEvent& other) : owner_(other.owner_) {
    detail::EventCopyScope* scope = detail::g_copyScope;
    if (scope != nullptr && other.owner_.get() == scope->source_) scope->copies_.push_back(this);
}

RoutineEvent::~RoutineEvent() {
    // Besides stopping the waiters, this takes the event's address out of the scheduler's list,
    // where it would dangle.
    if (scheduler_ != nullptr) scheduler_->StopWaiters(*this);
}

void RoutineEvent::Fire() {
    // Release resets scheduler_, so a second fire does nothing until a routine waits again.
    if (scheduler_ != nullptr) scheduler_->Release(*this);
}

}  // namespace engine

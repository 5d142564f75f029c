#pragma once
// Routines: C++20 coroutines owned by a behaviour and resumed by the frame loop.
//
//     Routine Intro() {
//         co_await WaitForSeconds(1.0f);      // scaled game time
//         co_await NextFrame{};               // or co_await nullptr
//         co_await FlyIn();                   // another routine, run nested; resumes here when it ends
//         co_await WaitUntil([this] { return ready; });
//     }
//     RoutineHandle h = StartRoutine(Intro());
//
// A started routine runs at once up to its first wait. A wait's state (when it began, what
// it waits for) lives in the running routine, never in the wait object, so one cached
// WaitForSeconds may be awaited by many routines at once.
//
// Resume rules (one frame = one Engine::Step):
// - NextFrame, WaitForSeconds(d) (d >= 0, scaled), WaitForSecondsRealtime(d), WaitUntil,
//   WaitWhile, an AsyncOperation and another routine's handle resume in the Routines phase
//   of a later frame than the one the wait began in: the first whose condition holds (time
//   since the wait began >= d, predicate, isDone, routine ended).
// - A RoutineEvent's Wait() (routine_event.h) resumes in the first Routines phase that begins
//   after the event fires.
// - WaitForFixedUpdate resumes after the physics of the next fixed step.
// - WaitForEndOfFrame resumes in the EndOfFrame phase of the same frame (of the next frame
//   when it begins there).
// - Awaiting a Routine value runs it nested, at once; the outer routine goes on when the
//   inner one ends.
// Stopping a routine (also from inside itself) ends it at its next suspension; it never
// resumes. An exception escaping a routine is logged with its object's name and ends it.
//
// A routine's parameters are copied into its frame, but a lambda's captures are not: write
// routines as member functions or free functions taking what they need, never as capturing
// lambdas.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Behaviour;

namespace detail {
struct RoutineTask;
enum class WaitKind : std::uint8_t {
    None,  // running or ready
    NextFrame,
    Seconds,
    SecondsRealtime,
    EndOfFrame,
    FixedUpdate,
    Until,  // predicate true
    While,  // predicate false
    Operation,
    OtherRoutine,
    Event,  // a RoutineEvent's fire
};
}  // namespace detail

class AsyncOperation;
struct NextFrame;
class RoutineHandle;
namespace detail {
struct OperationWait;
struct HandleWait;
template <class T>
struct IsSharedOperation : std::false_type {};
template <class T>
struct IsSharedOperation<std::shared_ptr<T>> : std::is_base_of<AsyncOperation, T> {};
// Awaited values that the routine promise turns into waits itself.
template <class A>
concept TransformedAwait = std::is_same_v<std::remove_cvref_t<A>, std::nullptr_t> ||
                           std::is_same_v<std::remove_cvref_t<A>, RoutineHandle> ||
                           std::is_base_of_v<AsyncOperation, std::remove_cvref_t<A>> ||
                           IsSharedOperation<std::remove_cvref_t<A>>::value;
}  // namespace detail

// Names a started routine. Generation-checked: stale or default handles are inert.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(std::uint32_t i, std::uint32_t g) : index(i), generation(g) {}
    // True while the routine has not ended or been stopped.
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

// The return type of a routine. Move-only; owns its coroutine until handed to StartRoutine
// (or awaited by another routine).
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct NestedAwaiter {
        Handle inner;
        bool await_ready() const noexcept { return !inner || inner.done(); }
        std::coroutine_handle<> await_suspend(Handle outer) noexcept;
        void await_resume() noexcept {}
        ~NestedAwaiter() {
            if (inner) inner.destroy();
        }
    };

    struct promise_type {
        detail::RoutineTask* task = nullptr;  // set when started or awaited
        std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        template <class A>
            requires(!detail::TransformedAwait<A>)
        A&& await_transform(A&& awaitable) {
            return static_cast<A&&>(awaitable);
        }
        // co_await nullptr waits one frame.
        NextFrame await_transform(std::nullptr_t);
        // Any AsyncOperation (or subclass), held or by reference.
        template <class Op>
            requires std::is_base_of_v<AsyncOperation, Op>
        detail::OperationWait await_transform(const std::shared_ptr<Op>& op);
        template <class Op>
            requires std::is_base_of_v<AsyncOperation, Op>
        detail::OperationWait await_transform(Op& op);
        detail::HandleWait await_transform(RoutineHandle other);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    // Gives up ownership of the coroutine.
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

    NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{Release()}; }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
struct WaitSpec {
    explicit WaitSpec(WaitKind k, double s = 0.0) : kind(k), seconds(s) {}
    WaitKind kind = WaitKind::NextFrame;
    double seconds = 0.0;
    const std::function<bool()>* predicate = nullptr;  // copied into the routine
    std::shared_ptr<AsyncOperation> operation;
    AsyncOperation* operationRaw = nullptr;  // awaited by reference: caller keeps it alive
    RoutineHandle other;
};
// Records the wait in the routine that `h` belongs to. Returns false when the routine must not
// suspend (it is not running under the scheduler).
bool BeginWait(Routine::Handle h, const WaitSpec& spec);
}  // namespace detail

// ---- waits. Each is plain configuration, safe to cache and share.

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const { return detail::BeginWait(h, detail::WaitSpec(detail::WaitKind::NextFrame)); }
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    float seconds = 0.0f;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const {
        return detail::BeginWait(h, detail::WaitSpec(detail::WaitKind::Seconds, seconds));
    }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds = 0.0f;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const {
        return detail::BeginWait(h, detail::WaitSpec(detail::WaitKind::SecondsRealtime, seconds));
    }
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const { return detail::BeginWait(h, detail::WaitSpec(detail::WaitKind::EndOfFrame)); }
    void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const { return detail::BeginWait(h, detail::WaitSpec(detail::WaitKind::FixedUpdate)); }
    void await_resume() const noexcept {}
};

// Resumes in the first later frame whose Routines phase finds the predicate true.
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const {
        detail::WaitSpec s(detail::WaitKind::Until);
        s.predicate = &predicate;
        return detail::BeginWait(h, s);
    }
    void await_resume() const noexcept {}
};

// Resumes in the first later frame whose Routines phase finds the predicate false.
struct WaitWhile {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const {
        detail::WaitSpec s(detail::WaitKind::While);
        s.predicate = &predicate;
        return detail::BeginWait(h, s);
    }
    void await_resume() const noexcept {}
};

namespace detail {
struct OperationWait {
    std::shared_ptr<AsyncOperation> op;
    AsyncOperation* raw = nullptr;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const {
        detail::WaitSpec s(detail::WaitKind::Operation);
        s.operation = op;
        s.operationRaw = raw;
        return detail::BeginWait(h, s);
    }
    void await_resume() const noexcept {}
};

struct HandleWait {
    RoutineHandle other;
    bool await_ready() const { return !other.IsRunning(); }
    bool await_suspend(Routine::Handle h) const {
        detail::WaitSpec s(detail::WaitKind::OtherRoutine);
        s.other = other;
        return detail::BeginWait(h, s);
    }
    void await_resume() const noexcept {}
};

}  // namespace detail

inline NextFrame Routine::promise_type::await_transform(std::nullptr_t) { return {}; }
template <class Op>
    requires std::is_base_of_v<AsyncOperation, Op>
detail::OperationWait Routine::promise_type::await_transform(const std::shared_ptr<Op>& op) {
    return {op, op.get()};
}
template <class Op>
    requires std::is_base_of_v<AsyncOperation, Op>
detail::OperationWait Routine::promise_type::await_transform(Op& op) {
    return {nullptr, &op};
}
inline detail::HandleWait Routine::promise_type::await_transform(RoutineHandle other) {
    return {other};
}

// A piece of work that completes over frames (a scene load, a download). Shared: hold it in a
// std::shared_ptr; any number of routines may await it. Progress is in [0, 1].
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const { return done_; }
    float progress() const { return progress_; }
    // Scene loads stop at 0.9 while this is false (the scene manager reads it).
    bool allowSceneActivation() const { return allowSceneActivation_; }
    void SetAllowSceneActivation(bool allow) { allowSceneActivation_ = allow; }
    int priority() const { return priority_; }
    void SetPriority(int p) { priority_ = p; }

    // For the producer. Progress is clamped to [0, 1]; Complete sets it to 1, marks the
    // operation done and runs the completion callbacks once, in the order added.
    void SetProgress(float p);
    void Complete();
    // Runs at completion, or at once if already done. Exceptions are caught and logged.
    void OnCompleted(std::function<void(AsyncOperation&)> callback);

private:
    bool done_ = false;
    bool allowSceneActivation_ = true;
    int priority_ = 0;
    float progress_ = 0.0f;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
};

}  // namespace engine

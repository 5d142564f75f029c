#pragma once
// The tween core: tweens and sequences as generation-checked handles into the module's
// tween table, advanced by tween::Update(). Nothing here knows about scene objects: a tween
// animates a value through a getter and a setter, and may carry a target key (an opaque id
// used by the "by target" calls) with an "is the target alive" predicate.
//
// Clock model
// -----------
// Every top-level tween has one time line, advanced once per tween::Update(scaledDt,
// unscaledDt) by the delta its update type picks: scaled by default, unscaled after
// SetUpdate(true). The time line is
//
//     [delay, once] [loop 0] [loop 1] ... [loop n-1]
//
// The delay runs once, never per loop (Restart and Rewind with includeDelay run it again).
// Left-over time after the delay, or past a loop's end, flows on into the next part within
// the same update, so results never depend on the frame rate. Start values are captured
// when the delay ends (the tween "starts"); Restart loops and Rewind replay from those
// captured values. A tween created during an update first advances in the next update.
// A loop counts as finished within 1e-5 s of its end (float frame deltas).
//
// The tweens are one table for the process. In the game the frame loop's Tweens phase (after
// LateUpdate, see engine/systems) calls Update with Time::deltaTime() and
// Time::unscaledDeltaTime(); without an engine, whoever owns the clock calls Update.
//
// Sequences start with a linear ease, so their parts keep their own timing unless the
// sequence is eased on purpose; their incremental loops replay like restart loops.
//
// Nested tweens (added to a sequence) have no clock of their own: the sequence drives their
// time line from its own (after its own ease), and they ignore Play/Pause/Kill calls made
// on their handles. A nested tween with endless loops plays one loop. Speed-based
// durations need their start values, so they apply to top-level tweens only.
//
// Lifetimes
// ---------
// A tween lives from its creation until it is killed: by Kill(), by completing with
// auto-kill on (the default), when its target's alive predicate answers false (quietly: no
// callback runs), or with the sequence that holds it. After that its handle is inert:
// every call does nothing and every query answers "not active". Handles are small values
// (index + generation) and may be kept, copied and compared freely; a default handle is
// none.
//
// Callbacks run on the caller's thread inside Update() or the control call that causes
// them. An exception escaping a callback is caught and logged at error level; the tween
// goes on. Callbacks may create, kill or control tweens, including their own.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/base/curve.h"
#include "engine/tween/ease.h"

namespace engine {
class Object;
}

namespace engine::tween {

enum class LoopType {
    Restart,      // every loop replays from the start values
    Yoyo,         // odd loops play backwards
    Incremental,  // every loop continues from where the last ended, adding one more change
};

// An opaque id of what a tween animates, for the calls "by target"; 0 is none. Scene
// objects use their address (see KeyOf); anything else may use any unique number.
using TargetKey = std::uintptr_t;
inline TargetKey KeyOf(const void* p) { return reinterpret_cast<TargetKey>(p); }
// Objects reached through any of their base classes or interfaces give one key: the address
// of the whole object.
template <class T>
    requires std::is_polymorphic_v<T>
TargetKey KeyOf(const T* p) {
    return p ? KeyOf(dynamic_cast<const void*>(p)) : 0;
}

// Module-wide defaults, read when a tween is created.
struct Settings {
    Ease defaultEase = Ease::OutQuad;
    bool defaultAutoKill = true;
    LoopType defaultLoopType = LoopType::Restart;
};
Settings& Defaults();

class Tween;
class Sequence;

namespace detail {

struct Id {
    std::uint32_t index = 0;  // slot + 1; 0 is none
    std::uint32_t generation = 0;
    friend bool operator==(Id, Id) = default;
};

// What a plugin needs to know to apply one step.
struct ApplyState {
    // Whole changes to add for incremental loops (0 otherwise).
    int incrementalLoops = 0;
    // The time line moves towards the start (a yoyo's odd loop or a rewind).
    bool backwards = false;
    // The position was set, not travelled to (restart of a loop, rewind, goto): progress
    // callbacks such as waypoints report only where the tween now is.
    bool jump = false;
    Id tween;
};

// Animates the values of one simple tween. Owned by the tween's record.
class Plugin {
public:
    virtual ~Plugin() = default;
    // Reads the start values; called once, when the tween first starts. `relative` means the
    // end values given at creation are offsets from the start values.
    virtual void Capture(bool relative) = 0;
    // Sets the animated value for progress p (eased, 0 = start, 1 = end, may overshoot).
    virtual void Apply(float p, const ApplyState& state) = 0;
    // Distance covered by one loop, in the value's units, for speed-based durations.
    virtual float Distance() const { return 0.0f; }
    // Makes a "from" tween: the value jumps to the given end value (or the current value
    // plus it, when relative) now and tweens back to the current value. False when the kind
    // of tween has no "from" form.
    virtual bool MakeFrom(bool relative) { return false; }
};

// Reports waypoint k of a tween to its OnWaypointChange callback (exceptions caught).
void ReportWaypoint(Id tween, int waypoint);

Tween Create(std::unique_ptr<Plugin> plugin, float duration);

enum class Callback { Start, Play, Pause, Update, StepComplete, Complete, Kill, Rewind };

void SetEase(Id, Ease, float overshootOrAmplitude, float period);
void SetCustomEase(Id, EaseFunction);
void SetLoops(Id, int loops, LoopType);
void SetDelay(Id, float seconds);
void SetRelative(Id, bool);
void SetSpeedBased(Id, bool);
void SetIgnoreTimeScale(Id, bool);
void SetAutoKill(Id, bool);
void SetTarget(Id, TargetKey, std::function<bool()> alive);
// The object named in the log when a callback, getter or setter of the tween throws.
void SetContext(Id, const Object*);
void SetCallback(Id, Callback, std::function<void()>);
void SetWaypointCallback(Id, std::function<void(int)>);
void MakeFrom(Id, bool relative);

bool IsActive(Id);
bool IsPlaying(Id);
bool IsComplete(Id);
bool IsNested(Id);
bool HasStarted(Id);
float Duration(Id, bool includeLoops);
float Elapsed(Id, bool includeLoops);
float Delay(Id);
int Loops(Id);
int CompletedLoops(Id);
TargetKey Target(Id);

void Play(Id);
void Pause(Id);
void Restart(Id, bool includeDelay);
void Rewind(Id, bool includeDelay);
void Complete(Id);
void Goto(Id, float seconds, bool andPlay);
void Kill(Id, bool complete);

void SequenceInsert(Id sequence, float at, Id child, bool join);
void SequenceAppend(Id sequence, Id child);
void SequenceAppendInterval(Id sequence, float seconds);
void SequencePrependInterval(Id sequence, float seconds);
void SequenceInsertCallback(Id sequence, float at, std::function<void()> callback);
void SequenceAppendCallback(Id sequence, std::function<void()> callback);

// The fluent surface shared by Tween and Sequence: every setter returns the handle itself,
// so a tween reads as one expression:
//     tween::Move(transform, {0, 3, 0}, 1.0f).SetEase(Ease::OutBack).OnComplete(done);
// Setters are meant for a tween that has not started yet; ease, loops, callbacks and
// auto-kill may also be changed later.
template <class Self>
class BasicTween {
public:
    explicit operator bool() const { return IsActive(); }
    friend bool operator==(const BasicTween& a, const BasicTween& b) { return a.id_ == b.id_; }

    // The ease of progress; the Back eases read `overshootOrAmplitude` as overshoot, the
    // Elastic ones as amplitude with `period`. Ease::Unset picks the module default.
    Self& SetEase(Ease ease, float overshootOrAmplitude = kDefaultOvershoot,
                  float period = 0.0f) {
        detail::SetEase(id_, ease, overshootOrAmplitude, period);
        return self();
    }
    // A custom ease: progress = f(normalised time).
    Self& SetEase(EaseFunction custom) {
        detail::SetCustomEase(id_, std::move(custom));
        return self();
    }
    // A curve as ease: its time axis is the normalised time 0..1, its value the progress.
    Self& SetEase(const AnimationCurve& curve) {
        return SetEase(EaseFunction([curve](float t) { return curve.Evaluate(t); }));
    }
    // Number of loops: -1 endless, 0 and 1 both play once.
    Self& SetLoops(int loops, LoopType type = Defaults().defaultLoopType) {
        detail::SetLoops(id_, loops, type);
        return self();
    }
    // Seconds before the first loop starts; runs once, not per loop.
    Self& SetDelay(float seconds) {
        detail::SetDelay(id_, seconds);
        return self();
    }
    // End values are offsets from the start values.
    Self& SetRelative(bool relative = true) {
        detail::SetRelative(id_, relative);
        return self();
    }
    // The duration given at creation is a speed in units per second; the duration becomes
    // distance / speed when the tween starts (for paths: arc length / speed).
    Self& SetSpeedBased(bool speedBased = true) {
        detail::SetSpeedBased(id_, speedBased);
        return self();
    }
    // true: advances by unscaled time, so it also plays while the time scale is 0.
    Self& SetUpdate(bool ignoreTimeScale) {
        detail::SetIgnoreTimeScale(id_, ignoreTimeScale);
        return self();
    }
    // Off: the tween stays after completing (IsComplete, Restart, Rewind still work) until
    // it is killed.
    Self& SetAutoKill(bool autoKill = true) {
        detail::SetAutoKill(id_, autoKill);
        return self();
    }
    // The key used by the "by target" calls; `alive` is asked once per update and a false
    // answer ends the tween quietly.
    Self& SetTarget(TargetKey target, std::function<bool()> alive = {}) {
        detail::SetTarget(id_, target, std::move(alive));
        return self();
    }
    // Plays from the given end value (or current + end, when relative) back to the current
    // value; the value jumps to the "from" value at once.
    Self& From(bool relative = false) {
        detail::MakeFrom(id_, relative);
        return self();
    }

    // When the tween starts (once, after its delay).
    Self& OnStart(std::function<void()> f) { return on(detail::Callback::Start, std::move(f)); }
    // Every time it becomes playing (after its delay).
    Self& OnPlay(std::function<void()> f) { return on(detail::Callback::Play, std::move(f)); }
    Self& OnPause(std::function<void()> f) { return on(detail::Callback::Pause, std::move(f)); }
    // After every update that moved it.
    Self& OnUpdate(std::function<void()> f) { return on(detail::Callback::Update, std::move(f)); }
    // After every completed loop, the last one included.
    Self& OnStepComplete(std::function<void()> f) {
        return on(detail::Callback::StepComplete, std::move(f));
    }
    // After the last loop (never for endless loops), before an auto-kill.
    Self& OnComplete(std::function<void()> f) {
        return on(detail::Callback::Complete, std::move(f));
    }
    // When killed by a call or by auto-kill (not when the target died).
    Self& OnKill(std::function<void()> f) { return on(detail::Callback::Kill, std::move(f)); }
    Self& OnRewind(std::function<void()> f) { return on(detail::Callback::Rewind, std::move(f)); }
    // Paths: waypoint k was reached (0 is where the tween started, k >= 1 the path's point
    // k - 1). Travelling backwards (a yoyo's return) it reports each waypoint passed.
    Self& OnWaypointChange(std::function<void(int)> f) {
        detail::SetWaypointCallback(id_, std::move(f));
        return self();
    }

    // Queries; a killed or none handle answers false / 0.
    bool IsActive() const { return detail::IsActive(id_); }
    // Active, not paused, not complete (a tween waiting out its delay is playing).
    bool IsPlaying() const { return detail::IsPlaying(id_); }
    bool IsComplete() const { return detail::IsComplete(id_); }
    bool IsNested() const { return detail::IsNested(id_); }
    bool HasStarted() const { return detail::HasStarted(id_); }
    // Seconds of one loop, or of all loops (infinity for endless loops); without the delay.
    float Duration(bool includeLoops = true) const { return detail::Duration(id_, includeLoops); }
    float Elapsed(bool includeLoops = true) const { return detail::Elapsed(id_, includeLoops); }
    float Delay() const { return detail::Delay(id_); }
    int Loops() const { return detail::Loops(id_); }
    int CompletedLoops() const { return detail::CompletedLoops(id_); }
    TargetKey Target() const { return detail::Target(id_); }

    // Control; calls on a killed handle do nothing.
    void Play() { detail::Play(id_); }
    void Pause() { detail::Pause(id_); }
    void TogglePause() { IsPlaying() ? Pause() : Play(); }
    // Back to the start values and playing (the delay runs again when asked).
    void Restart(bool includeDelay = true) { detail::Restart(id_, includeDelay); }
    // Back to the start values and paused.
    void Rewind(bool includeDelay = true) { detail::Rewind(id_, includeDelay); }
    // Jumps to the end, running OnStepComplete/OnComplete (not for endless loops).
    void Complete() { detail::Complete(id_); }
    // Jumps to `seconds` into the loops (delay skipped), without callbacks.
    void Goto(float seconds, bool andPlay = false) { detail::Goto(id_, seconds, andPlay); }
    // Ends the tween; with `complete`, it first jumps to its end with its callbacks.
    void Kill(bool complete = false) { detail::Kill(id_, complete); }

    detail::Id id() const { return id_; }

protected:
    BasicTween() = default;
    explicit BasicTween(detail::Id id) : id_(id) {}
    Self& self() { return static_cast<Self&>(*this); }
    Self& on(detail::Callback kind, std::function<void()> f) {
        detail::SetCallback(id_, kind, std::move(f));
        return self();
    }

    detail::Id id_{};
};

}  // namespace detail

// A handle to one tween (simple or sequence).
class Tween : public detail::BasicTween<Tween> {
public:
    Tween() = default;
    explicit Tween(detail::Id id) : BasicTween(id) {}
};

// A time line of tweens, intervals and callbacks, itself a tween (loops, ease, delay,
// callbacks). Tweens added to it must be new (not yet started, not in another sequence);
// they become nested. Building must happen before the sequence starts.
class Sequence : public detail::BasicTween<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(detail::Id id) : BasicTween(id) {}
    operator Tween() const { return Tween(id_); }

    // After everything so far.
    Sequence& Append(const Tween& t) {
        detail::SequenceAppend(id_, t.id());
        return *this;
    }
    // At the same time as the last tween appended, joined or inserted.
    Sequence& Join(const Tween& t) {
        detail::SequenceInsert(id_, 0.0f, t.id(), true);
        return *this;
    }
    // At `seconds` from the sequence's start.
    Sequence& Insert(float seconds, const Tween& t) {
        detail::SequenceInsert(id_, seconds, t.id(), false);
        return *this;
    }
    Sequence& AppendInterval(float seconds) {
        detail::SequenceAppendInterval(id_, seconds);
        return *this;
    }
    // Shifts everything so far later by `seconds`.
    Sequence& PrependInterval(float seconds) {
        detail::SequencePrependInterval(id_, seconds);
        return *this;
    }
    Sequence& AppendCallback(std::function<void()> callback) {
        detail::SequenceAppendCallback(id_, std::move(callback));
        return *this;
    }
    Sequence& InsertCallback(float seconds, std::function<void()> callback) {
        detail::SequenceInsertCallback(id_, seconds, std::move(callback));
        return *this;
    }
};

Sequence NewSequence();

// Advances every playing top-level tween by its delta; the frame loop calls it once per
// frame, tests call it directly. Deltas are seconds; negative ones count as 0.
void Update(float scaledDeltaTime, float unscaledDeltaTime);

// Calls by target act on top-level tweens only: tweens nested in sequences are left alone.
// Each returns how many tweens it acted on.
int Kill(TargetKey target, bool complete = false);
int Pause(TargetKey target);
int Play(TargetKey target);
int Restart(TargetKey target, bool includeDelay = true);
int Rewind(TargetKey target, bool includeDelay = true);
int Complete(TargetKey target);
// A tween on `target` is playing (or, with alsoPaused, merely active).
bool IsTweening(TargetKey target, bool alsoPaused = false);

int KillAll(bool complete = false);
int PauseAll();
int PlayAll();
// Top-level tweens that are active / playing.
int ActiveCount();
int PlayingCount();

}  // namespace engine::tween

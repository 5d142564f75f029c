/*
 * Keeps tweens and sequences as records in one table and moves them forward in time once per
 * Update. A handle pairs a slot number with a generation, and the functions that take one look the
 * record up and do nothing when it is stale. Update waits out a record's delay, starts it, travels
 * through its loops and fires its callbacks; applying a position either hands eased progress to a
 * plugin or moves a sequence's children, which go through the same travel and jump functions.
 * Killing only marks a record and makes its handles stale; a later sweep outside the update pass
 * frees the slot. The table has no lock, so calls must not overlap between threads.
 */
#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/tween/core.h"
#include "engine/tween/record.h"

namespace engine::tween {

// Allocate copies the auto-kill and ease settings into a new record, so changing them later leaves
// existing tweens as they are. SetEase reads the default again when it is given Ease::Unset.
Settings& Defaults() {
    static Settings settings;
    return settings;
}

namespace detail {
namespace {

// Full length of a top-level tween that loops endlessly. RewindChildren also uses it as a previous
// time that lies behind no item's end.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Time lines end this close to their end: frame deltas are floats, and sixty frames of 1/60 s
// may sum to a hair under one second.
constexpr float kTimeEpsilon = 1e-5f;

// Slot numbers start at 1, so 0 can mean "no record"; sequence items use 0 to mark a callback. A
// killed record keeps its slot until Sweep, and a nested one leaves `active` but keeps its slot as
// long as its sequence does.
struct Table {
    std::deque<Record> slots;  // a deque: records never move while callbacks hold them
    std::vector<std::uint32_t> freeSlots;  // slot numbers (index + 1)
    std::vector<std::uint32_t> active;     // slot numbers of top-level records, in creation order
    bool sweepNeeded = false;              // a record in `active` was killed or nested
    // While set, ForTarget leaves the sweep to the end of the update, so numbers in `active` keep
    // their places during the pass.
    bool updating = false;
};

Table& table() {
    static Table t;
    return t;
}

// Also answers killed and free slots; callers that need a live record go through Get or check the
// flags themselves.
Record* Slot(std::uint32_t number) {
    Table& t = table();
    if (number == 0 || number > t.slots.size()) return nullptr;
    return &t.slots[number - 1];
}

// The live record behind a handle, or null for none, stale and killed handles.
Record* Get(Id id) {
    Record* r = Slot(id.index);
    // KillRecord raises the generation, and FreeRecord carries it over to the next user of the
    // slot. A handle made at generation 4 fails once the kill makes it 5, even when the slot holds
    // a new tween.
    if (!r || !r->used || r->killed || r->generation != id.generation) return nullptr;
    return r;
}

// Top-level records only: handles of nested tweens are not controlled directly.
Record* GetTopLevel(Id id) {
    Record* r = Get(id);
    return r && !r->nested ? r : nullptr;
}

// Runs user code (callbacks, getters, setters): an exception ends only that call and is
// logged with the name of the tween's object, when it has one.
template <class F>
void Guarded(const Record& r, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        engine::detail::LogException(r.context.get(), "tween callback", e.what());
    } catch (...) {
        engine::detail::LogException(r.context.get(), "tween callback", "unknown exception");
    }
}

// The callback may kill the record, so callers that go on working with it check `killed`
// afterwards.
void Fire(Record& r, Callback kind) {
    auto& slot = r.callbacks[static_cast<std::size_t>(kind)];
    if (!slot) return;
    // A copy, so a callback that replaces or kills its own tween never destroys the
    // function object that is running.
    std::function<void()> f = slot;
    Guarded(r, [&] { f(); });
}

// A record without a check counts as alive. Death is remembered, so the check is not asked again
// until SetTarget installs a new one. A check that throws leaves `alive` false and so counts as
// dead.
bool TargetAlive(Record& r) {
    if (r.targetDead) return false;
    if (!r.alive) return true;
    bool alive = false;
    Guarded(r, [&] { alive = r.alive(); });
    if (!alive) r.targetDead = true;
    return alive;
}

int EffectiveLoops(const Record& r) {
    if (r.loops == 0) return 1;
    // Endless loops count as one loop inside a sequence, because the sequence needs a finite span
    // to work out its own end.
    if (r.loops < 0) return r.nested ? 1 : -1;
    return r.loops;
}

// Endless loops are tested first, so even a zero-length endless tween reports infinity. Otherwise
// 2 seconds with 3 loops give 6; the delay is not included.
float FullDuration(const Record& r) {
    const int loops = EffectiveLoops(r);
    return loops < 0 ? kInfinity : r.duration * static_cast<float>(loops);
}

// With a duration of 2, loop 2 and position 0.5 this is 4.5. A completed record stays on its last
// loop with position equal to duration, so 3 such loops give 2 * 2 + 2 = 6, the full duration.
float FullPosition(const Record& r) { return r.duration * static_cast<float>(r.loop) + r.position; }

float ChildSpan(const Record& child) { return child.delay + FullDuration(child); }

// Starts from the current duration and can only lengthen it, which keeps a trailing interval that
// no item covers. A child at 1 with a delay of 0.5 and two loops of 2 seconds ends at 1 + 0.5 + 4
// = 5.5. Unstarted child sequences are measured first, since items can still be added to them
// after nesting.
void RecomputeSequence(Record& seq) {
    float end = seq.duration;
    for (const SequenceItem& item : seq.items) {
        if (item.child == 0) {
            end = std::max(end, item.start);
        } else if (Record* child = Slot(item.child)) {
            if (child->isSequence && !child->started) RecomputeSequence(*child);
            end = std::max(end, item.start + ChildSpan(*child));
        }
    }
    seq.duration = end;
}

float EaseProgress(const Record& r, float t) {
    if (r.customEase) {
        // The ends are fixed at 0 and 1 without asking the custom function, so a curve that misses
        // them still starts and lands exactly.
        if (t <= 0.0f) return 0.0f;
        if (t >= 1.0f) return 1.0f;
        // Linear progress is the fallback when the custom function throws.
        float p = t;
        Guarded(r, [&] { p = r.customEase(t); });
        return p;
    }
    return Evaluate(r.ease, t, r.overshoot, r.period);
}

// These call one another in a circle: applying a sequence moves its children, and a child that is
// itself a sequence applies its own.
void StartRecord(Record& r, bool callbacks);
void ApplyAt(Record& r, bool jump, bool travelBackward);
bool Travel(Record& r, float dt, bool callbacks);
void JumpTo(Record& r, float full, bool backward);
void SequenceGoto(Record& seq, float time, bool jump);

// Moves a nested record to `local` seconds of its span (delay included).
void DriveChild(Record& child, float local, bool forward, bool jump, bool callbacks) {
    if (child.killed || !TargetAlive(child)) return;
    // With a delay of 1 and `local` at 0.4 this is -0.6: the child is still waiting. Then nothing
    // moves, unless time runs backward over a started child, which goes back to its start values.
    const float inLoops = local - child.delay;
    if (inLoops < 0.0f) {
        if (child.started && !forward) JumpTo(child, 0.0f, true);
        return;
    }
    if (!child.started) {
        // A child that has not started has captured no start values, so there is nothing to put
        // back.
        if (!forward) return;
        StartRecord(child, callbacks);
        if (child.killed) return;
    }
    if (forward && !jump) {
        // Read before the move: a child that had already finished must not fire Update again in
        // later passes that still touch it.
        const bool wasComplete = child.complete;
        // Travel wants a step, so the child's own position is taken off: at 0.8 with a target of
        // 1.1 it moves by 0.3. The loops it passes on the way run their callbacks.
        const bool finished = Travel(child, inLoops - FullPosition(child), callbacks);
        if (callbacks && !wasComplete) {
            Fire(child, Callback::Update);
            if (finished) Fire(child, Callback::Complete);
        }
    } else {
        JumpTo(child, inLoops, !forward);
    }
}

// Moves the items between `prev` and `now` in start order. A jump moves children without callbacks
// and skips callback items.
void ForwardPass(Record& seq, float prev, float now, bool jump) {
    const bool callbacks = !jump;
    for (std::size_t i = 0; i < seq.items.size(); ++i) {
        const SequenceItem item = seq.items[i];
        if (item.child == 0) {
            // The window leaves out `prev` and includes `now`, so neighbouring steps do not run an
            // item twice: a callback at 1.0 runs in the step 0.9 to 1.0 and not in 1.0 to 1.1. An
            // item at 0 needs a `prev` below 0, hence the -1 in RewindChildren.
            if (callbacks && prev < item.start && item.start <= now && item.callback) {
                std::function<void()> f = item.callback;
                Guarded(seq, [&] { f(); });
                if (seq.killed) return;
            }
            continue;
        }
        Record* child = Slot(item.child);
        if (!child) continue;
        const float span = ChildSpan(*child);
        if (now < item.start) continue;
        // A child left behind by an earlier step is already at its end. One that has not started
        // is still driven, so a long step over its whole span makes it start and finish.
        if (prev > item.start + span && child->started) continue;
        // Capped at the span: a child at 1 with a span of 2 gets 2, not 4, when `now` is 5.
        DriveChild(*child, std::min(now - item.start, span), true, jump, callbacks);
        if (seq.killed) return;
    }
}

// Goes through the items last to first, so when several children change one value the earliest is
// put back last and its start value stands.
void BackwardPass(Record& seq, float prev, float now, bool jump) {
    const bool callbacks = !jump;
    for (std::size_t i = seq.items.size(); i-- > 0;) {
        const SequenceItem item = seq.items[i];
        if (item.child == 0) {
            // Mirror of the forward window: a callback at 1.0 runs in the step 1.2 to 1.0 and not
            // again in 1.0 to 0.8.
            if (callbacks && now <= item.start && item.start < prev && item.callback) {
                std::function<void()> f = item.callback;
                Guarded(seq, [&] { f(); });
                if (seq.killed) return;
            }
            continue;
        }
        Record* child = Slot(item.child);
        if (!child || !child->started) continue;
        const float span = ChildSpan(*child);
        if (prev < item.start) continue;
        // Time is still past this child's end, so it keeps its end values.
        if (now > item.start + span) continue;
        DriveChild(*child, std::max(now - item.start, 0.0f), false, jump, callbacks);
        if (seq.killed) return;
    }
}

// Puts every started child back to its start values, last item first.
void RewindChildren(Record& seq) {
    // These bounds take in the whole time line, and BackwardPass raises the negative local time to
    // 0, which sends each started child to its beginning.
    BackwardPass(seq, kInfinity, -1.0f, true);
    seq.seqPrev = -1.0f;
}

void SequenceGoto(Record& seq, float time, bool jump) {
    // A yoyo sequence runs its time back over the same children, so a new loop needs no reset. The
    // other loop types play the children again and must rewind them first.
    const bool replays = seq.loopType != LoopType::Yoyo;
    if (seq.loop != seq.seqLoop) {
        if (replays) {
            if (seq.loop > seq.seqLoop) {
                RewindChildren(seq);
            } else {
                // Back into an earlier loop: it is seen from its end.
                ForwardPass(seq, seq.seqPrev, seq.duration, true);
                seq.seqPrev = seq.duration;
            }
        }
        seq.seqLoop = seq.loop;
    }
    if (jump && time <= 0.0f) {
        // A rewind: children back to their start values, and items at time 0 are ahead
        // again so that a replay runs their callbacks.
        RewindChildren(seq);
        return;
    }
    const float prev = seq.seqPrev;
    seq.seqPrev = time;
    if (time >= prev) {
        // Equal times take the forward pass; its window is then empty for callback items.
        ForwardPass(seq, prev, time, jump);
    } else {
        BackwardPass(seq, prev, time, jump);
    }
}

// Applies the record's current loop and position to its values.
void ApplyAt(Record& r, bool jump, bool travelBackward) {
    const bool yoyoBack = r.loopType == LoopType::Yoyo && (r.loop % 2) == 1;
    // A zero-length record counts as being at its end.
    float t = r.duration > 0.0f ? r.position / r.duration : 1.0f;
    // Mirrored before easing, so the way back retraces the same curve: 0.5 into the second loop of
    // a 2 second yoyo turns 0.25 into 0.75.
    if (yoyoBack) t = 1.0f - t;
    const float p = EaseProgress(r, t);
    if (r.isSequence) {
        // An overshooting ease may leave the range 0 to 1, but a sequence has nothing beyond its
        // ends: 1.1 on 3 seconds gives 3.3 and is held at 3.
        const float time = std::clamp(p * r.duration, 0.0f, r.duration);
        SequenceGoto(r, time, jump);
        return;
    }
    if (!r.plugin) return;
    ApplyState state;
    state.incrementalLoops = r.loopType == LoopType::Incremental ? r.loop : 0;
    // Two reversals cancel out: moving backward through a mirrored yoyo loop takes the values
    // forward.
    state.backwards = yoyoBack != travelBackward;
    state.jump = jump;
    state.tween = Id{r.number, r.generation};
    Guarded(r, [&] { r.plugin->Apply(p, state); });
}

// Runs at a record's first move, not at creation, so the plugin captures its start values after
// the delay. From here on CanBuild refuses changes to a sequence.
void StartRecord(Record& r, bool callbacks) {
    r.started = true;
    if (r.isSequence) {
        RecomputeSequence(r);
    } else if (r.plugin) {
        Guarded(r, [&] { r.plugin->Capture(r.relative); });
        // Until now `duration` held a speed: a distance of 10 at speed 4 becomes 2.5 seconds.
        // Nested tweens are left out because their sequence has already laid them out in seconds.
        if (r.speedBased && !r.nested) {
            const float speed = r.duration;
            if (speed > 0.0f) {
                r.duration = r.plugin->Distance() / speed;
            } else {
                Debug::LogWarning("Speed-based tween with a speed of 0 or less completes at once");
                r.duration = 0.0f;
            }
        }
    }
    if (callbacks) Fire(r, Callback::Start);
}

// Travels forward by dt, loop by loop, running the loop callbacks. Answers whether the last
// loop was reached in this call.
bool Travel(Record& r, float dt, bool callbacks) {
    if (r.complete || r.killed) return false;
    const int loops = EffectiveLoops(r);
    if (dt < 0.0f) dt = 0.0f;
    if (r.duration <= 0.0f) {
        // A zero-length loop passes whole in every move; endless ones pass once per move.
        const int pass = loops < 0 ? 1 : loops - r.loop;
        for (int i = 0; i < pass; ++i) {
            r.position = 0.0f;
            ApplyAt(r, false, false);
            if (r.killed) return false;
            // The loop index stops at the last loop rather than one past it. With 3 loops the
            // passes see 0, 1 and 2, and the record completes with `loop` at 2.
            const bool last = loops >= 0 && r.loop + 1 >= loops;
            if (last) r.complete = true;
            if (!last) ++r.loop;
            if (callbacks) Fire(r, Callback::StepComplete);
            if (r.killed) return false;
        }
        return r.complete;
    }
    // Each turn handles the rest of one loop. With a duration of 1, a position of 0.8 and a step
    // of 0.5, the first turn applies the end of the loop, carries 0.3 over and the next turn lands
    // at 0.3 of the following loop.
    while (true) {
        const float remaining = r.duration - r.position;
        if (dt < remaining - kTimeEpsilon) {
            r.position += dt;
            ApplyAt(r, false, false);
            return false;
        }
        // A step accepted within the epsilon may be slightly shorter than `remaining`, so the
        // carry is kept from going negative.
        dt = std::max(dt - remaining, 0.0f);
        r.position = r.duration;
        // The exact end is applied even when the step goes far beyond it, so sequence children and
        // callback items near the end of the loop are not skipped.
        ApplyAt(r, false, false);
        if (r.killed) return false;
        if (loops >= 0 && r.loop + 1 >= loops) {
            r.complete = true;
            if (callbacks) Fire(r, Callback::StepComplete);
            return true;
        }
        ++r.loop;
        r.position = 0.0f;
        if (callbacks) Fire(r, Callback::StepComplete);
        // The callback may have killed the tween or completed it through its handle.
        if (r.killed || r.complete) return false;
        // The other types need no extra apply here: a yoyo loop, for example, begins with the
        // mirrored progress 1 at which the last one ended.
        if (r.loopType == LoopType::Restart) {
            // The values jump back to the start of the new loop.
            ApplyAt(r, true, false);
            if (r.killed) return false;
            if (dt <= 0.0f) return false;
        }
    }
}

// Sets the position to `full` seconds into the loops without loop callbacks.
void JumpTo(Record& r, float full, bool backward) {
    const float total = FullDuration(r);
    // For endless loops the upper bound is infinity, so only the lower one takes effect.
    full = std::clamp(full, 0.0f, total);
    if (r.duration <= 0.0f) {
        r.loop = 0;
        r.position = 0.0f;
        r.complete = full > 0.0f && std::isfinite(total);
        if (r.complete) r.loop = EffectiveLoops(r) - 1;
    } else if (std::isfinite(total) && full >= total) {
        // The end is a case of its own because rounding down would step past the last loop: 6
        // seconds into 3 loops of 2 would give loop 3 instead of loop 2 at position 2.
        r.loop = EffectiveLoops(r) - 1;
        r.position = r.duration;
        r.complete = true;
    } else {
        // With a duration of 2, 4.5 becomes loop 2 at 0.5, while exactly 4 becomes loop 2 at 0.
        r.loop = static_cast<int>(std::floor(full / r.duration));
        r.position = full - r.duration * static_cast<float>(r.loop);
        r.complete = false;
    }
    // A forward move is marked as a jump, so a sequence passes over its callback items without
    // running them. A backward move is not, so the items it crosses on the way back do run.
    ApplyAt(r, !backward, backward);
}

// The mark and the new generation come before the Kill callback, so inside it the tween's own
// handle is already stale and a second kill returns at once. Children die with their sequence,
// without Kill callbacks of their own.
void KillRecord(Record& r, bool fireKill) {
    if (r.killed) return;
    r.killed = true;
    table().sweepNeeded = true;
    ++r.generation;
    for (const SequenceItem& item : r.items) {
        if (Record* child = Slot(item.child)) KillRecord(*child, false);
    }
    if (fireKill) Fire(r, Callback::Kill);
}

void FreeRecord(std::uint32_t number) {
    Record* r = Slot(number);
    if (!r || !r->used) return;
    // Taken out before the reset below wipes them; they are needed to free the children.
    std::vector<SequenceItem> items = std::move(r->items);
    // Kept across the reset, or handles to the old tween could match the slot's next one.
    const std::uint32_t generation = r->generation;
    *r = Record{};
    r->generation = generation;
    r->number = number;
    table().freeSlots.push_back(number);
    // Callback items carry child 0, which Slot turns into null, so the call returns at once.
    for (const SequenceItem& item : items) FreeRecord(item.child);
}

// Drops killed and nested records from the top-level list, keeping creation order (tweens
// of one value apply in that order, the newest last).
void Sweep() {
    Table& t = table();
    if (!t.sweepNeeded) return;
    t.sweepNeeded = false;
    std::vector<std::uint32_t> dead;
    std::erase_if(t.active, [&](std::uint32_t number) {
        const Record* r = Slot(number);
        if (r->killed) dead.push_back(number);
        return r->killed || r->nested;
    });
    // A child killed before it left `active` may be listed here beside its sequence. The second
    // FreeRecord finds the slot unused and returns.
    for (std::uint32_t number : dead) FreeRecord(number);
}

// The callback order within one update is Start, Play, StepComplete, Update, Complete, Kill.
void Advance(Record& r, float dt) {
    if (!r.delayDone) {
        r.delayElapsed += dt;
        if (r.delayElapsed < r.delay - kTimeEpsilon) return;
        // Time beyond the delay goes into the tween: a delay of 0.5 with 0.45 elapsed and a step
        // of 0.1 leaves 0.05 to travel.
        dt = std::max(r.delayElapsed - r.delay, 0.0f);
        r.delayDone = true;
    }
    if (!r.started) {
        StartRecord(r, true);
        if (r.killed) return;
    }
    if (r.playPending) {
        r.playPending = false;
        Fire(r, Callback::Play);
        // The Play callback may pause the tween, which must then not move in this update.
        if (r.killed || !r.playing) return;
    }
    const bool finished = Travel(r, dt, true);
    if (r.killed) return;
    Fire(r, Callback::Update);
    if (r.killed) return;
    if (finished) {
        Fire(r, Callback::Complete);
        // `complete` is read again because the Complete callback may have restarted or rewound the
        // tween, which should then live on.
        if (!r.killed && r.autoKill && r.complete) KillRecord(r, true);
    }
}

// Brings a top-level record to its end with its loop callbacks. Endless loops have no end.
void CompleteRecord(Record& r) {
    if (r.complete || EffectiveLoops(r) < 0) return;
    r.delayDone = true;
    if (!r.started) {
        StartRecord(r, true);
        if (r.killed) return;
    }
    // Travels what is left: at 4.5 of 6 seconds that is 1.5, through the normal loop path so
    // StepComplete runs for the loops on the way.
    const bool finished = Travel(r, FullDuration(r) - FullPosition(r), true);
    if (r.killed) return;
    if (finished || r.complete) {
        Fire(r, Callback::Complete);
        if (!r.killed && r.autoKill) KillRecord(r, true);
    }
}

void RewindRecord(Record& r, bool includeDelay) {
    // Worked out before the jump clears position and completion. A tween already at its start
    // fires no Rewind callback.
    const bool moved = r.started && (FullPosition(r) > 0.0f || r.complete);
    if (r.started) JumpTo(r, 0.0f, true);
    r.complete = false;
    r.playing = false;
    if (includeDelay) {
        r.delayElapsed = 0.0f;
        // A zero delay counts as done at once. Without `includeDelay` the waiting state stays as
        // it was.
        r.delayDone = r.delay <= 0.0f;
    }
    if (moved && !r.killed) Fire(r, Callback::Rewind);
}

// Runs `f` on the live top-level records of a target and answers how many it was run on, whether
// or not their state changed. A target of 0 matches them all. Records whose target has died are
// killed without a Kill callback and not counted.
template <class F>
int ForTarget(TargetKey target, F&& f) {
    Table& t = table();
    int count = 0;
    // Copy: the actions may create or kill tweens.
    const std::vector<std::uint32_t> numbers = t.active;
    for (std::uint32_t number : numbers) {
        Record* r = Slot(number);
        if (!r || r->killed || r->nested || (target != 0 && r->target != target)) continue;
        if (!TargetAlive(*r)) {
            KillRecord(*r, false);
            continue;
        }
        f(*r);
        ++count;
    }
    // During an update the sweep is left to Update, which still walks the list by index.
    if (!t.updating) Sweep();
    return count;
}

// Reuses the most recently freed slot before growing the deque. The record goes to the end of
// `active`, so it applies after older tweens.
Record& Allocate() {
    Table& t = table();
    std::uint32_t number;
    if (!t.freeSlots.empty()) {
        number = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        t.slots.emplace_back();
        number = static_cast<std::uint32_t>(t.slots.size());
    }
    Record& r = t.slots[number - 1];
    r.number = number;
    r.used = true;
    r.autoKill = Defaults().defaultAutoKill;
    r.ease = Defaults().defaultEase == Ease::Unset ? Ease::OutQuad : Defaults().defaultEase;
    t.active.push_back(number);
    return r;
}

Id IdOf(const Record& r) { return Id{r.number, r.generation}; }

// A stale handle or a plain tween is refused silently, a started sequence with a warning: its
// children may already have moved along the old layout.
bool CanBuild(Record* seq) {
    if (!seq || !seq->isSequence) return false;
    if (seq->started) {
        Debug::LogWarning("A sequence cannot be changed once it has started");
        return false;
    }
    return true;
}

// Searches child sequences at any depth. SequenceInsert uses it to refuse a cycle, which would
// make the recursive walks over the items run without end.
bool Contains(const Record& seq, std::uint32_t number) {
    for (const SequenceItem& item : seq.items) {
        if (item.child == number) return true;
        if (const Record* child = Slot(item.child)) {
            if (child->isSequence && Contains(*child, number)) return true;
        }
    }
    return false;
}

void InsertItem(Record& seq, SequenceItem item) {
    // Finds the place after items with the same start, so those keep the order in which they were
    // added. The passes rely on `items` being sorted by start.
    auto at = std::upper_bound(seq.items.begin(), seq.items.end(), item.start,
                               [](float s, const SequenceItem& i) { return s < i.start; });
    seq.items.insert(at, std::move(item));
}

}  // namespace

void ReportWaypoint(Id tween, int waypoint) {
    Record* r = Get(tween);
    if (!r || !r->onWaypoint) return;
    std::function<void(int)> f = r->onWaypoint;
    Guarded(*r, [&] { f(waypoint); });
}

Tween Create(std::unique_ptr<Plugin> plugin, float duration) {
    Record& r = Allocate();
    r.plugin = std::move(plugin);
    // Negative and non-finite durations become 0.
    r.duration = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
    return Tween(IdOf(r));
}

void SetEase(Id id, Ease ease, float overshootOrAmplitude, float period) {
    if (Record* r = Get(id)) {
        r->ease = ease == Ease::Unset ? Defaults().defaultEase : ease;
        r->overshoot = overshootOrAmplitude;
        r->period = period;
        // EaseProgress prefers a custom function, so it is dropped here and the ease set last
        // wins.
        r->customEase = nullptr;
    }
}

void SetCustomEase(Id id, EaseFunction custom) {
    if (Record* r = Get(id)) r->customEase = std::move(custom);
}

void SetLoops(Id id, int loops, LoopType type) {
    if (Record* r = Get(id)) {
        // Any negative count means endless and 0 becomes a single loop.
        r->loops = loops < 0 ? -1 : std::max(loops, 1);
        r->loopType = type;
    }
}

void SetDelay(Id id, float seconds) {
    if (Record* r = Get(id)) {
        r->delay = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
        // A tween may already have waited a while: after 0.3 seconds, a new delay of 0.2 counts as
        // done.
        if (!r->started) r->delayDone = r->delay <= r->delayElapsed;
    }
}

void SetRelative(Id id, bool relative) {
    // The flag is read when the start values are captured, so a later change would have no effect.
    if (Record* r = Get(id); r && !r->started) r->relative = relative;
}

void SetSpeedBased(Id id, bool speedBased) {
    if (Record* r = Get(id); r && !r->started) r->speedBased = speedBased;
}

void SetIgnoreTimeScale(Id id, bool ignore) {
    if (Record* r = Get(id)) r->ignoreTimeScale = ignore;
}

void SetAutoKill(Id id, bool autoKill) {
    if (Record* r = Get(id)) r->autoKill = autoKill;
}

void SetTarget(Id id, TargetKey target, std::function<bool()> alive) {
    if (Record* r = Get(id)) {
        r->target = target;
        r->alive = std::move(alive);
        // The new target gets its own check, even if the old one was found dead.
        r->targetDead = false;
    }
}

void SetContext(Id id, const Object* object) {
    if (Record* r = Get(id)) r->context = Ref<Object>(const_cast<Object*>(object));
}

void SetCallback(Id id, Callback kind, std::function<void()> f) {
    if (Record* r = Get(id)) r->callbacks[static_cast<std::size_t>(kind)] = std::move(f);
}

void SetWaypointCallback(Id id, std::function<void(int)> f) {
    if (Record* r = Get(id)) r->onWaypoint = std::move(f);
}

void MakeFrom(Id id, bool relative) {
    Record* r = Get(id);
    if (!r || r->started || !r->plugin) return;
    bool made = false;
    Guarded(*r, [&] { made = r->plugin->MakeFrom(relative); });
    // The "from" value already includes the offset; the captured start must not add it again.
    if (made) r->relative = false;
}

bool IsActive(Id id) { return Get(id) != nullptr; }

// Also true while the delay is running. A completed tween keeps its `playing` flag, so completion
// is tested separately.
bool IsPlaying(Id id) {
    const Record* r = Get(id);
    return r && r->playing && !r->complete;
}

bool IsComplete(Id id) {
    const Record* r = Get(id);
    return r && r->complete;
}

bool IsNested(Id id) {
    const Record* r = Get(id);
    return r && r->nested;
}

bool HasStarted(Id id) {
    const Record* r = Get(id);
    return r && r->started;
}

float Duration(Id id, bool includeLoops) {
    Record* r = Get(id);
    if (!r) return 0.0f;
    // Children can still get other delays or loops after insertion, so the length is measured
    // again until the sequence starts.
    if (r->isSequence && !r->started) RecomputeSequence(*r);
    return includeLoops ? FullDuration(*r) : r->duration;
}

float Elapsed(Id id, bool includeLoops) {
    const Record* r = Get(id);
    if (!r) return 0.0f;
    return includeLoops ? FullPosition(*r) : r->position;
}

float Delay(Id id) {
    const Record* r = Get(id);
    return r ? r->delay : 0.0f;
}

int Loops(Id id) {
    const Record* r = Get(id);
    return r ? r->loops : 0;
}

int CompletedLoops(Id id) {
    const Record* r = Get(id);
    if (!r) return 0;
    // A completed record stays on its last loop index, so 3 finished loops are stored as 2 and
    // need the extra one.
    return r->complete ? r->loop + 1 : r->loop;
}

TargetKey Target(Id id) {
    const Record* r = Get(id);
    return r ? r->target : 0;
}

// The Play callback waits for the next update that moves the tween, after its delay; Pause fires
// its callback at once.
void Play(Id id) {
    Record* r = GetTopLevel(id);
    if (!r || r->playing) return;
    r->playing = true;
    r->playPending = true;
}

void Pause(Id id) {
    Record* r = GetTopLevel(id);
    if (!r || !r->playing) return;
    r->playing = false;
    Fire(*r, Callback::Pause);
}

void Restart(Id id, bool includeDelay) {
    Record* r = GetTopLevel(id);
    if (!r) return;
    RewindRecord(*r, includeDelay);
    // The Rewind callback may have killed the tween.
    if (r->killed) return;
    r->playing = true;
    r->playPending = true;
}

void Rewind(Id id, bool includeDelay) {
    if (Record* r = GetTopLevel(id)) RewindRecord(*r, includeDelay);
}

void Complete(Id id) {
    if (Record* r = GetTopLevel(id)) CompleteRecord(*r);
}

// `seconds` counts through the loops and leaves out the delay, which is skipped. Landing on the
// end of an auto-kill tween runs its Kill callback but not Complete.
void Goto(Id id, float seconds, bool andPlay) {
    Record* r = GetTopLevel(id);
    if (!r) return;
    r->delayDone = true;
    if (!r->started) {
        StartRecord(*r, true);
        if (r->killed) return;
    }
    const float target = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    JumpTo(*r, target, target < FullPosition(*r));
    if (r->killed) return;
    if (andPlay && !r->playing) {
        r->playing = true;
        r->playPending = true;
    } else if (!andPlay) {
        r->playing = false;
    }
    if (r->complete && r->autoKill) KillRecord(*r, true);
}

void Kill(Id id, bool complete) {
    Record* r = GetTopLevel(id);
    if (!r) return;
    if (complete) {
        CompleteRecord(*r);
        // CompleteRecord leaves endless tweens and those without auto-kill alive; they are killed
        // below.
        if (r->killed) return;
    }
    KillRecord(*r, true);
}

void SequenceAppend(Id sequence, Id child) {
    Record* seq = Get(sequence);
    if (!CanBuild(seq)) return;
    // Children already inside may have changed length since they were added, so the end is
    // measured before the new one is placed there.
    RecomputeSequence(*seq);
    SequenceInsert(sequence, seq->duration, child, false);
}

void SequenceInsert(Id sequence, float at, Id child, bool join) {
    Record* seq = Get(sequence);
    Record* c = Get(child);
    if (!CanBuild(seq) || !c) return;
    const std::uint32_t number = child.index;
    if (c == seq || c->nested || c->started || (c->isSequence && Contains(*c, sequence.index))) {
        Debug::LogWarning("Only a new tween that is in no sequence can be added to a sequence");
        return;
    }
    if (c->speedBased) {
        Debug::LogWarning("A tween in a sequence cannot be speed-based; its duration is seconds");
        c->speedBased = false;
    }
    // Joining uses the start of the tween inserted last: after a 2 second tween at 0 and another
    // appended at 2, a joined one also starts at 2.
    const float start = join ? seq->lastStart : std::max(at, 0.0f);
    c->nested = true;
    // The child is still listed in `active`; the next sweep takes it out and leaves its slot
    // alone.
    table().sweepNeeded = true;
    c->playing = true;
    InsertItem(*seq, SequenceItem{start, number, {}});
    seq->lastStart = start;
    RecomputeSequence(*seq);
}

void SequenceAppendInterval(Id sequence, float seconds) {
    Record* seq = Get(sequence);
    // Written as a negation so that NaN is refused too.
    if (!CanBuild(seq) || !(seconds > 0.0f)) return;
    RecomputeSequence(*seq);
    // An interval is no item, just a longer duration; the next append starts behind it.
    seq->duration += seconds;
}

void SequencePrependInterval(Id sequence, float seconds) {
    Record* seq = Get(sequence);
    if (!CanBuild(seq) || !(seconds > 0.0f)) return;
    // Shifting all starts by the same amount keeps the order: items at 0 and 2 move to 1 and 3 for
    // an interval of 1. `lastStart` moves along so that a later join still lines up.
    for (SequenceItem& item : seq->items) item.start += seconds;
    seq->lastStart += seconds;
    seq->duration += seconds;
    RecomputeSequence(*seq);
}

void SequenceInsertCallback(Id sequence, float at, std::function<void()> callback) {
    Record* seq = Get(sequence);
    if (!CanBuild(seq)) return;
    // Child 0 marks the item as a callback. It leaves `lastStart` alone, so a join after it still
    // lines up with the last tween.
    InsertItem(*seq, SequenceItem{std::max(at, 0.0f), 0, std::move(callback)});
    RecomputeSequence(*seq);
}

void SequenceAppendCallback(Id sequence, std::function<void()> callback) {
    Record* seq = Get(sequence);
    if (!CanBuild(seq)) return;
    RecomputeSequence(*seq);
    SequenceInsertCallback(sequence, seq->duration, std::move(callback));
}

}  // namespace detail

using namespace detail;

Sequence NewSequence() {
    Record& r = Allocate();
    r.isSequence = true;
    r.ease = Ease::Linear;  // a sequence keeps the timing of its parts unless eased on purpose
    return Sequence(IdOf(r));
}

void Update(float scaledDeltaTime, float unscaledDeltaTime) {
    Table& t = table();
    if (t.updating) {
        Debug::LogWarning("tween::Update called from inside a tween update; ignored");
        return;
    }
    // Negative and non-finite deltas count as no time passed.
    const float scaled = std::isfinite(scaledDeltaTime) ? std::max(scaledDeltaTime, 0.0f) : 0.0f;
    const float unscaled =
        std::isfinite(unscaledDeltaTime) ? std::max(unscaledDeltaTime, 0.0f) : 0.0f;
    Sweep();
    t.updating = true;
    // Clears the flag even if an exception leaves the pass; otherwise later updates would be
    // refused as nested.
    struct EndOfUpdate {
        Table& t;
        ~EndOfUpdate() { t.updating = false; }
    } endOfUpdate{t};
    // Tweens created by callbacks during this pass join the array behind `count` and first
    // move in the next update.
    // Records and their plugins lie apart on the heap: a record is fetched a few steps ahead
    // and its plugin once the record has arrived. Slots are never freed during the pass.
    constexpr std::size_t kRecordAhead = 8;
    constexpr std::size_t kPluginAhead = 4;
    const std::size_t count = t.active.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kRecordAhead < count) {
            const Record* ahead = Slot(t.active[i + kRecordAhead]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(&ahead->alive);
            __builtin_prefetch(&ahead->callbacks[static_cast<std::size_t>(Callback::Update)]);
        }
        if (i + kPluginAhead < count) __builtin_prefetch(Slot(t.active[i + kPluginAhead])->plugin.get());
        Record& r = *Slot(t.active[i]);
        // An earlier callback in this pass may have killed this record or put it into a sequence;
        // it stays listed until the sweep.
        if (r.killed || r.nested) continue;
        // Asked before the playing test, so paused tweens of a dead target are cleaned up as well.
        // No Kill callback runs for them.
        if (!TargetAlive(r)) {
            KillRecord(r, false);
            continue;
        }
        if (!r.playing || r.complete) continue;
        Advance(r, r.ignoreTimeScale ? unscaled : scaled);
    }
    // Cleared here rather than left to the guard, which acts only on return, so that the pass is
    // over before the sweep frees slots.
    t.updating = false;
    Sweep();
}

int Kill(TargetKey target, bool complete) {
    // 0 means "no target" here, while ForTarget would take it as a match for everything.
    if (target == 0) return 0;
    return ForTarget(target, [&](Record& r) {
        if (complete) CompleteRecord(r);
        // Does nothing if completing has already killed the record through auto-kill.
        KillRecord(r, true);
    });
}

int Pause(TargetKey target) {
    if (target == 0) return 0;
    return ForTarget(target, [](Record& r) { Pause(IdOf(r)); });
}

int Play(TargetKey target) {
    if (target == 0) return 0;
    return ForTarget(target, [](Record& r) { Play(IdOf(r)); });
}

int Restart(TargetKey target, bool includeDelay) {
    if (target == 0) return 0;
    return ForTarget(target, [&](Record& r) { Restart(IdOf(r), includeDelay); });
}

int Rewind(TargetKey target, bool includeDelay) {
    if (target == 0) return 0;
    return ForTarget(target, [&](Record& r) { RewindRecord(r, includeDelay); });
}

int Complete(TargetKey target) {
    if (target == 0) return 0;
    return ForTarget(target, [](Record& r) { CompleteRecord(r); });
}

bool IsTweening(TargetKey target, bool alsoPaused) {
    if (target == 0) return false;
    for (std::uint32_t number : table().active) {
        Record* r = Slot(number);
        // A dead target is passed over here but not killed; that is left to Update or ForTarget.
        if (r->killed || r->nested || r->target != target || !TargetAlive(*r)) continue;
        if (alsoPaused || (r->playing && !r->complete)) return true;
    }
    return false;
}

int KillAll(bool complete) {
    return ForTarget(0, [&](Record& r) {
        if (complete) CompleteRecord(r);
        KillRecord(r, true);
    });
}

int PauseAll() {
    return ForTarget(0, [](Record& r) { Pause(IdOf(r)); });
}

int PlayAll() {
    return ForTarget(0, [](Record& r) { Play(IdOf(r)); });
}

int ActiveCount() {
    int n = 0;
    for (std::uint32_t number : table().active) {
        const Record* r = Slot(number);
        // Killed and newly nested records stay in `active` until the next sweep, so its size alone
        // would count too many.
        if (!r->killed && !r->nested) ++n;
    }
    return n;
}

int PlayingCount() {
    int n = 0;
    for (std::uint32_t number : table().active) {
        const Record* r = Slot(number);
        if (!r->killed && !r->nested && r->playing && !r->complete) ++n;
    }
    return n;
}

}  // namespace engine::tween

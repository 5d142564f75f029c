#pragma once
// Private to the tween module: the tween table and the records behind the handles.
//
// Layout: records live in a slot table (a deque, so they stay in place while the table grows
// under a running callback; reused through a free list; generation bumped on kill so old
// handles go inert at once). A record is about 500 bytes, most of it the cold callbacks at
// its end; the time-line fields Update() reads come first. The tweens that
// Update() walks are a dense array of slot numbers of top-level records in creation order;
// a sweep drops the killed and nested ones and keeps the order of the rest. Sweeps run only
// at the start and end of Update(), never while a callback may be running, so a record is
// never freed under a running callback or setter.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/object/object.h"
#include "engine/tween/core.h"

namespace engine::tween::detail {

struct SequenceItem {
    float start = 0.0f;        // seconds from the sequence's start
    std::uint32_t child = 0;   // slot + 1 of a nested record; 0 for a callback
    std::function<void()> callback;
};

inline constexpr int kCallbackKinds = 8;

struct Record {
    std::uint32_t generation = 1;
    std::uint32_t number = 0;  // slot + 1, fixed for the slot's life

    // State of the time line. `loop` is the loop being played, `position` the seconds into
    // it; once complete, loop is the last loop and position its duration.
    float duration = 0.0f;  // of one loop; the speed until start for speed-based tweens
    float position = 0.0f;
    int loop = 0;
    float delay = 0.0f;
    float delayElapsed = 0.0f;
    int loops = 1;  // -1 endless

    bool used = false;
    bool killed = false;
    bool playing = true;
    bool started = false;
    bool complete = false;
    bool delayDone = true;
    bool playPending = true;  // OnPlay is due at the next update past the delay
    bool nested = false;
    bool isSequence = false;
    bool speedBased = false;
    bool relative = false;
    bool ignoreTimeScale = false;
    bool autoKill = true;
    bool targetDead = false;

    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    float overshoot = kDefaultOvershoot;
    float period = 0.0f;
    EaseFunction customEase;

    // Read by every update, side by side: the update pass fetches them ahead.
    std::unique_ptr<Plugin> plugin;
    TargetKey target = 0;
    std::function<bool()> alive;

    std::array<std::function<void()>, kCallbackKinds> callbacks;
    std::function<void(int)> onWaypoint;
    Ref<Object> context;  // named in the log when user code of the tween throws

    // Sequences only. `seqPrev` is the sequence time last applied (-1: before the start, so
    // items at time 0 still count as ahead); `seqLoop` the loop it belonged to.
    std::vector<SequenceItem> items;
    float lastStart = 0.0f;
    float seqPrev = -1.0f;
    int seqLoop = -1;
};

}  // namespace engine::tween::detail

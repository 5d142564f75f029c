#pragma once
// Animation curves: a float function of time given by keys, with cubic Hermite segments
// between them. Curves are plain values (copying one copies its keys).
#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

namespace engine {

// How a curve (or an animation) continues outside the span of its keys. Default, Once,
// Clamp and ClampForever all hold the end value for a curve.
enum class WrapMode { Default = 0, Once = 1, Clamp = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

// One key: the curve passes through `value` at `time`; `inTangent` is the slope arriving
// from the left, `outTangent` the slope leaving to the right (value units per time unit).
// An infinite tangent makes the segment on that side a step.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}

    friend constexpr bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time (keys at an equal time keep their order).
    explicit AnimationCurve(std::span<const Keyframe> keys);
    AnimationCurve(std::initializer_list<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1); one key when t0 == t1.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // An S-shaped ease from (t0, v0) to (t1, v1) with flat ends; one key when t0 == t1.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    // A flat line at `value` from t0 to t1.
    static AnimationCurve Constant(float t0, float t1, float value);

    // The curve's value at `time`. An empty curve gives 0, a single key its value.
    float Evaluate(float time) const;

    // Inserts a key in time order and returns its index, or -1 (nothing added) when a key
    // already sits at that time.
    int AddKey(const Keyframe& key);
    // Adds a key whose tangents follow the slope between its neighbours (flat at the ends).
    int AddKey(float time, float value);
    // Replaces the key at `index` (re-sorting when its time changed) and returns its new
    // index; a time already used by another key keeps the old time. -1 for a bad index.
    int MoveKey(int index, const Keyframe& key);
    // Removes the key at `index`; out-of-range indexes are ignored.
    void RemoveKey(int index);

    const std::vector<Keyframe>& keys() const { return keys_; }
    void SetKeys(std::span<const Keyframe> keys);
    int length() const { return static_cast<int>(keys_.size()); }
    const Keyframe& operator[](std::size_t index) const { return keys_.at(index); }

    WrapMode preWrapMode = WrapMode::Clamp;
    WrapMode postWrapMode = WrapMode::Clamp;

private:
    // Value inside the keyed span, `time` in [first.time, last.time].
    float EvaluateInside(float time) const;

    std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace engine

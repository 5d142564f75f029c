/*
 * Stores animation keys sorted by time and evaluates the curve through them. Evaluate first maps a
 * time outside the keys back by the wrap modes, then settles the ends, and only then searches for
 * the segment to interpolate. The key editing methods rely on the sorted order for their binary
 * searches and must keep it.
 */
#include "engine/base/curve.h"

#include <algorithm>
#include <cmath>

#include "engine/base/mathf.h"

namespace engine {
namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

// Hermite segment between k0 and k1 at `time` (k0.time <= time <= k1.time).
float HermiteSegment(const Keyframe& k0, const Keyframe& k1, float time) {
    const float dt = k1.time - k0.time;
    if (dt <= 0.0f) return k1.value;
    const float m0 = k0.outTangent;
    const float m1 = k1.inTangent;
    // A step holds the left value until the next key. Without this exit, infinity times a zero
    // weight would give NaN.
    if (std::isinf(m0) || std::isinf(m1)) return k0.value;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Cubic Hermite weights. Halfway (s = 0.5) they are 0.5, 0.125, 0.5 and -0.125; with flat
    // tangents a curve from 0 to 1 gives 0.156 at s = 0.25.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per time unit, so dt rescales them to the 0..1 range of s.
    return h00 * k0.value + h10 * dt * m0 + h01 * k1.value + h11 * dt * m1;
}

// `time` mapped into [start, start + span] by a wrap mode; the clamping modes leave it as is.
float WrapTime(WrapMode mode, float time, float start, float span) {
    switch (mode) {
        case WrapMode::Loop:
            return start + Mathf::Repeat(time - start, span);
        case WrapMode::PingPong:
            return start + Mathf::PingPong(time - start, span);
        default:
            return time;
    }
}

}  // namespace

AnimationCurve::AnimationCurve(std::span<const Keyframe> keys) {
    SetKeys(keys);
}

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::span<const Keyframe>(keys.begin(), keys.size())) {}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve{Keyframe(t0, v0)};
    const float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve{Keyframe(t0, v0, 0.0f, slope), Keyframe(t1, v1, slope, 0.0f)};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve{Keyframe(t0, v0)};
    // Keys without tangents are flat at both ends, which makes the S shape.
    return AnimationCurve{Keyframe(t0, v0), Keyframe(t1, v1)};
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve{Keyframe(t0, value), Keyframe(t1, value)};
}

void AnimationCurve::SetKeys(std::span<const Keyframe> keys) {
    keys_.assign(keys.begin(), keys.end());
    std::stable_sort(keys_.begin(), keys_.end(), EarlierKey);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    // NaN must leave here: it fails every comparison below, and the search in EvaluateInside would
    // then return end().
    if (keys_.size() == 1 || std::isnan(time)) return keys_.front().value;
    const float start = keys_.front().time;
    const float end = keys_.back().time;
    const float span = end - start;
    // With all keys at one time there is no span to repeat, so wrapping is skipped.
    if (span > 0.0f) {
        if (time < start) time = WrapTime(preWrapMode, time, start, span);
        if (time > end) time = WrapTime(postWrapMode, time, start, span);
    }
    // Clamping modes reach these returns with time still outside. Past them, time lies strictly
    // between the first and last key, so EvaluateInside has a key on either side.
    if (time <= start) return keys_.front().value;
    if (time >= end) return keys_.back().value;
    return EvaluateInside(time);
}

float AnimationCurve::EvaluateInside(float time) const {
    // The first key strictly after `time`; its predecessor starts the segment.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    return HermiteSegment(*(next - 1), *next, time);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), key, EarlierKey);
    // lower_bound finds the first key not earlier than the new one, so a key at the same time can
    // only be here.
    if (at != keys_.end() && at->time == key.time) return -1;
    const auto inserted = keys_.insert(at, key);
    return static_cast<int>(inserted - keys_.begin());
}

int AnimationCurve::AddKey(float time, float value) {
    const int index = AddKey(Keyframe(time, value));
    if (index < 0) return index;
    Keyframe& k = keys_[static_cast<std::size_t>(index)];
    if (index > 0 && index + 1 < length()) {
        const Keyframe& prev = keys_[static_cast<std::size_t>(index - 1)];
        const Keyframe& next = keys_[static_cast<std::size_t>(index + 1)];
        // Neighbours (0, 0) and (2, 4) give slope 2, whatever the new key's own value.
        k.inTangent = k.outTangent = (next.value - prev.value) / (next.time - prev.time);
    }
    return index;
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length()) return -1;
    // Copied before the erase, since the argument may refer to an element of keys_.
    Keyframe moved = key;
    const Keyframe old = keys_[static_cast<std::size_t>(index)];
    // Removed first, so that the key's own entry does not count as a clash when its time is
    // unchanged.
    keys_.erase(keys_.begin() + index);
    int at = AddKey(moved);
    if (at < 0) {
        // Another key holds the requested time: retry at the old time, with the new value and
        // tangents.
        moved.time = old.time;
        at = AddKey(moved);
    }
    return at;
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) return;
    keys_.erase(keys_.begin() + index);
}

}  // namespace engine

/*
 * Blends two separate key lists, one for colour and one for alpha, into a single colour for a
 * given time. SetKeys cleans both lists through Sorted, so Sample can count on them being
 * non-empty and ordered. Evaluate runs Sample once per list with the same time and mode, and the
 * alpha result replaces the one that came with the colour.
 */
#include "engine/base/gradient.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Interpolates keys of either kind; `value` reads a key's value, `mix` blends two values.
template <typename Key, typename Value, typename Read, typename Mix>
Value Sample(const std::vector<Key>& keys, float time, GradientMode mode, Read value, Mix mix) {
    if (time <= keys.front().time) return value(keys.front());
    if (time >= keys.back().time) return value(keys.back());
    // First key at or after `time`; keys.front().time < time, so it has a predecessor.
    const auto next = std::lower_bound(keys.begin(), keys.end(), time,
                                       [](const Key& k, float t) { return k.time < t; });
    if (mode == GradientMode::Fixed || next->time == time) return value(*next);
    const Key& prev = *(next - 1);
    // The divisor is above zero, as prev lies before `time` and next after it. Keys at 0.2 and 0.6
    // sampled at 0.3 give t = 0.25.
    const float t = (time - prev.time) / (next->time - prev.time);
    return mix(value(prev), value(*next), t);
}

template <typename Key>
std::vector<Key> Sorted(std::span<const Key> keys, Key fallback) {
    std::vector<Key> out(keys.begin(), keys.end());
    if (out.empty()) out.push_back(fallback);
    for (Key& k : out) k.time = Mathf::Clamp01(k.time);
    // Stability matters for keys that share a time: they keep the caller's order, so the last of
    // them starts the next stretch.
    std::stable_sort(out.begin(), out.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
    return out;
}

}  // namespace

Gradient::Gradient()
    : colorKeys_{{Color::white(), 0.0f}, {Color::white(), 1.0f}},
      alphaKeys_{{1.0f, 0.0f}, {1.0f, 1.0f}} {}

void Gradient::SetKeys(std::span<const GradientColorKey> colorKeys,
                       std::span<const GradientAlphaKey> alphaKeys) {
    colorKeys_ = Sorted(colorKeys, GradientColorKey(Color::white(), 0.0f));
    alphaKeys_ = Sorted(alphaKeys, GradientAlphaKey(1.0f, 0.0f));
}

Color Gradient::Evaluate(float time) const {
    // A NaN in Sample would fail both end tests and make lower_bound return the first key, which
    // has no predecessor.
    time = std::isnan(time) ? 0.0f : Mathf::Clamp01(time);
    Color c = Sample<GradientColorKey, Color>(
        colorKeys_, time, mode, [](const GradientColorKey& k) { return k.color; },
        [](Color a, Color b, float t) { return Color::LerpUnclamped(a, b, t); });
    c.a = Sample<GradientAlphaKey, float>(
        alphaKeys_, time, mode, [](const GradientAlphaKey& k) { return k.alpha; },
        [](float a, float b, float t) { return Mathf::LerpUnclamped(a, b, t); });
    return c;
}

}  // namespace engine

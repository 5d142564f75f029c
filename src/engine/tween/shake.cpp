/*
 * Turns a shake or a punch into a list of offsets that a plugin plays back around the value's
 * start. Shake and Punch fix the number of swings and clamp their options at the call, then hand
 * the plugin a generator. Capture reads the start value and runs the generator; Apply interpolates
 * along the list and writes start plus offset. Capture therefore has to run before Apply, which
 * writes nothing while the list is empty.
 */
#include "engine/tween/shake.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::tween {
namespace {

// Halves round away from zero: 0.5 becomes 1 and -0.5 becomes -1.
Vector3 Snapped(Vector3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }

// Follows a list of offsets from the start value, one equal slice of time per offset; the
// list begins and ends with zero, so the value leaves and comes back to the start exactly.
class OffsetPlugin final : public detail::Plugin {
public:
    using Generator = std::function<std::vector<Vector3>()>;

    OffsetPlugin(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                 Generator generate, bool snapping)
        : getter_(std::move(getter)),
          setter_(std::move(setter)),
          generate_(std::move(generate)),
          snapping_(snapping) {}

    // The relative flag is ignored, since offsets are relative by nature. Each call draws a new
    // list.
    void Capture(bool) override {
        start_ = getter_ ? getter_() : Vector3::zero();
        offsets_ = generate_();
        if (snapping_) {
            for (Vector3& o : offsets_) o = Snapped(o);
        }
    }

    void Apply(float p, const detail::ApplyState&) override {
        if (!setter_ || offsets_.size() < 2) return;
        const float slices = static_cast<float>(offsets_.size() - 1);
        const float at = std::clamp(p, 0.0f, 1.0f) * slices;
        // The cap keeps i + 1 inside the list when p is 1. With 7 offsets there are 6 slices: p =
        // 0.25 gives at = 1.5, halfway from offset 1 to offset 2, while p = 1 gives i = 5 and
        // within = 1, the closing zero.
        const auto i = std::min(static_cast<std::size_t>(at), offsets_.size() - 2);
        const float within = at - static_cast<float>(i);
        Vector3 offset = Vector3::LerpUnclamped(offsets_[i], offsets_[i + 1], within);
        // Interpolating between whole offsets yields fractions again, hence a second rounding. The
        // start itself is not rounded.
        if (snapping_) offset = Snapped(offset);
        setter_(start_ + offset);
    }

private:
    std::function<Vector3()> getter_;
    std::function<void(Vector3)> setter_;
    Generator generate_;
    bool snapping_;
    Vector3 start_;
    std::vector<Vector3> offsets_;
};

// At least one swing, however short the tween; vibrato 10 over 0.5 seconds gives 5.
int Swings(int vibrato, float duration) {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(vibrato) * duration)));
}

}  // namespace

Tween Shake(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
            float duration, Vector3 strength, ShakeOptions options) {
    const int shakes = Swings(options.vibrato, duration);
    const float randomness = std::clamp(options.randomness, 0.0f, 180.0f);
    // Drawn when the tween starts, so the random source is consumed at a predictable moment.
    auto generate = [=] {
        std::vector<Vector3> offsets;
        offsets.reserve(static_cast<std::size_t>(shakes) + 2);
        offsets.push_back(Vector3::zero());
        float angle = Random::Range(0.0f, 360.0f);
        for (int i = 0; i < shakes; ++i) {
            // Half a turn plus a random deviation throws each shake roughly opposite the last. The
            // angle covers x and y only; z is drawn separately.
            if (i > 0) angle += 180.0f + Random::Range(-randomness, randomness);
            const float strengthLeft =
                options.fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(shakes) : 1.0f;
            const float radians = angle * Mathf::Deg2Rad;
            const Vector3 direction(std::cos(radians), std::sin(radians), Random::Range(-1.0f, 1.0f));
            offsets.push_back(Vector3::Scale(direction, strength) * strengthLeft);
        }
        offsets.push_back(Vector3::zero());
        return offsets;
    };
    return detail::Create(std::make_unique<OffsetPlugin>(std::move(getter), std::move(setter),
                                                         std::move(generate), options.snapping),
                          duration);
}

Tween Punch(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
            Vector3 punch, float duration, PunchOptions options) {
    const int swings = Swings(options.vibrato, duration);
    const float elasticity = std::clamp(options.elasticity, 0.0f, 1.0f);
    auto generate = [=] {
        std::vector<Vector3> offsets;
        offsets.reserve(static_cast<std::size_t>(swings) + 2);
        offsets.push_back(Vector3::zero());
        for (int i = 0; i < swings; ++i) {
            // With 5 swings and elasticity 0.5 the factors are 1, -0.4, 0.6, -0.2, 0.2. Elasticity
            // 0 puts the odd swings on the start, so the value never crosses it.
            const float left = 1.0f - static_cast<float>(i) / static_cast<float>(swings);
            const float side = i % 2 == 0 ? 1.0f : -elasticity;
            offsets.push_back(punch * (left * side));
        }
        offsets.push_back(Vector3::zero());
        return offsets;
    };
    return detail::Create(std::make_unique<OffsetPlugin>(std::move(getter), std::move(setter),
                                                         std::move(generate), options.snapping),
                          duration);
}

}  // namespace engine::tween

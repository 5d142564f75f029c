/*
 * Turns an ease and a normalised time into progress, through one switch of closed-form curves that
 * keeps no state between calls. Evaluate settles both ends first, so the formulas are written for
 * times strictly between 0 and 1. The Elastic cases first pass their parameters through
 * MakeElastic, and the Bounce cases share the single curve in OutBounce. Apart from InOutSine, the
 * in-out curves run an ease-in at double speed up to 0.5 and an ease-out after it.
 */
#include "engine/tween/ease.h"

#include <cmath>
#include <numbers>

namespace engine::tween {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

// Four parabolas of the same steepness, 7.5625 being 2.75 squared, so the first one reaches 1 at t
// = 1/2.75. Each later arc is centred on its own low point and touches 1 at both ends: the second
// is 0.5/2.75 wide on each side of its centre, which adds 0.25 to its floor of 0.75.
float OutBounce(float t) {
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }

// Amplitude and phase shift of the elastic eases, as Penner defines them.
struct Elastic {
    float amplitude;
    float period;
    float shift;
};

// The shift is chosen so that amplitude * sin(shift * 2pi / period) is 1, which makes the wave
// cancel the constant 1 in OutElastic at t = 0. Amplitude 1 needs a quarter period; a smaller one
// is raised to 1 because asin has no result above 1.
Elastic MakeElastic(float amplitude, float period, float defaultPeriod) {
    Elastic e{amplitude, period > 0.0f ? period : defaultPeriod, 0.0f};
    if (e.amplitude < 1.0f) {
        e.amplitude = 1.0f;
        e.shift = e.period / 4.0f;
    } else {
        e.shift = e.period / kTwoPi * std::asin(1.0f / e.amplitude);
    }
    return e;
}

}  // namespace

float Evaluate(Ease ease, float t, float s, float period) {
    // The early returns give exact ends where a formula would not: InElastic at 0 still holds a
    // wave scaled by 2^-10.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Unset:
        case Ease::Linear: return t;

        case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);

        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return -t * (t - 2.0f);
        case Ease::InOutQuad:
            if (t < 0.5f) return 2.0f * t * t;
            // At t = 0.5 the product is 0 and the result 0.5, which meets the first half.
            return -0.5f * ((2.0f * t - 1.0f) * (2.0f * t - 3.0f) - 1.0f);

        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * u + 2.0f);
        }

        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            const float u = t - 1.0f;
            // An even power of the negative u is positive, so it is subtracted from 1, where the
            // cubic and quintic forms add it.
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            const float u = 2.0f * t - 2.0f;
            return 1.0f - 0.5f * u * u * u * u;
        }

        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: {
            const float u = t - 1.0f;
            return u * u * u * u * u + 1.0f;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16.0f * t * t * t * t * t;
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * u * u * u + 2.0f);
        }

        // The exponential eases are rescaled so that they meet 0 and 1 exactly at the ends
        // (the raw 2^(10(t-1)) form leaves a jump of about 0.001 there).
        case Ease::InExpo: return (std::exp2(10.0f * (t - 1.0f)) - 0.0009765625f) / 0.9990234375f;
        case Ease::OutExpo: return 1.0f - Evaluate(Ease::InExpo, 1.0f - t);
        case Ease::InOutExpo:
            if (t < 0.5f) return 0.5f * Evaluate(Ease::InExpo, 2.0f * t);
            // At t = 0.5 the inner call gets 0 and returns 0 at once, so this half starts at
            // exactly 0.5.
            return 0.5f + 0.5f * Evaluate(Ease::OutExpo, 2.0f * t - 1.0f);

        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: {
            const float u = t - 1.0f;
            return std::sqrt(1.0f - u * u);
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
        }

        case Ease::InElastic: {
            const Elastic e = MakeElastic(s, period, 0.3f);
            const float u = t - 1.0f;
            return -(e.amplitude * std::exp2(10.0f * u) *
                     std::sin((u - e.shift) * kTwoPi / e.period));
        }
        case Ease::OutElastic: {
            const Elastic e = MakeElastic(s, period, 0.3f);
            return e.amplitude * std::exp2(-10.0f * t) *
                       std::sin((t - e.shift) * kTwoPi / e.period) +
                   1.0f;
        }
        case Ease::InOutElastic: {
            const Elastic e = MakeElastic(s, period, 0.45f);
            // u runs from -1 to 1, and both branches give 0.5 at u = 0.
            const float u = 2.0f * t - 1.0f;
            if (u < 0.0f) {
                return -0.5f * (e.amplitude * std::exp2(10.0f * u) *
                                std::sin((u - e.shift) * kTwoPi / e.period));
            }
            return e.amplitude * std::exp2(-10.0f * u) *
                       std::sin((u - e.shift) * kTwoPi / e.period) * 0.5f +
                   1.0f;
        }

        // Negative while t is below s / (s + 1); with s = 1.70158 it dips to about -0.1 near t =
        // 0.42.
        case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return u * u * ((s + 1.0f) * u + s) + 1.0f;
        }
        case Ease::InOutBack: {
            // Halving each side would also halve the overshoot, so s is enlarged to bring it back
            // to about 10%.
            const float k = s * 1.525f;
            float u = 2.0f * t;
            if (u < 1.0f) return 0.5f * (u * u * ((k + 1.0f) * u - k));
            u -= 2.0f;
            return 0.5f * (u * u * ((k + 1.0f) * u + k) + 2.0f);
        }

        case Ease::InBounce: return InBounce(t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return InBounce(t * 2.0f) * 0.5f;
            return OutBounce(t * 2.0f - 1.0f) * 0.5f + 0.5f;
    }
    // Reached only by a value that is no enumerator, which is treated as linear.
    return t;
}

}  // namespace engine::tween

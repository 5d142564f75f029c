#pragma once
// Easing functions: the standard Penner equations on normalised time. Part of the tween
// module's public surface (included by engine/tween/tween.h).
#include <functional>

namespace engine::tween {

enum class Ease {
    Unset,  // resolves to the module's default ease when a tween is created
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

// Overshoot of the Back eases when none is given (about 10% past the end).
inline constexpr float kDefaultOvershoot = 1.70158f;

// A custom ease maps normalised time [0, 1] to progress (0 at the start, 1 at the end;
// values outside [0, 1] overshoot). Curves from content are wrapped into one of these.
using EaseFunction = std::function<float(float)>;

// Progress of `ease` at normalised time t in [0, 1]; every ease gives 0 at t = 0 and 1 at
// t = 1. `overshootOrAmplitude` is the overshoot of the Back eases and the amplitude of the
// Elastic ones (values below 1 count as 1); `period` is the Elastic period in normalised
// time (0 or less: 0.3, and 0.45 for InOutElastic).
float Evaluate(Ease ease, float t, float overshootOrAmplitude = kDefaultOvershoot,
               float period = 0.0f);

}  // namespace engine::tween

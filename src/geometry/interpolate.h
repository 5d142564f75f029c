#pragma once
// Odlumex::Utils::Interpolate: named eases in three forms, eased and counted sequences on the
// game clock, and Bezier and Catmull-Rom curves. Each ease maps t in [0, 1] to progress, 0 at
// the start and 1 at the end.
#include <functional>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "geometry/generator.h"

namespace Odlumex::Utils::Interpolate {

#define ODLUMEX_INTERPOLATE_EASES(X)                                                           \
    X(Linear) X(InQuad) X(OutQuad) X(InOutQuad) X(InCubic) X(OutCubic) X(InOutCubic) X(InQuart) \
    X(OutQuart) X(InOutQuart) X(InQuint) X(OutQuint) X(InOutQuint) X(InSine) X(OutSine)         \
    X(InOutSine) X(InExpo) X(OutExpo) X(InOutExpo) X(InCirc) X(OutCirc) X(InOutCirc)

#define ODLUMEX_EASE_ENUM(name) name,
enum class EaseType { ODLUMEX_INTERPOLATE_EASES(ODLUMEX_EASE_ENUM) };
#undef ODLUMEX_EASE_ENUM

// start + distance * ease(elapsedTime / duration); an elapsed time past the duration is the
// end of the curve.
using Function = std::function<float(float start, float distance, float elapsedTime, float duration)>;

#define ODLUMEX_EASE_FORMS(name)                                         \
    float name(float t);                                                 \
    float name(float start, float distance, float t);                    \
    float name(float start, float distance, float elapsedTime, float duration);
ODLUMEX_INTERPOLATE_EASES(ODLUMEX_EASE_FORMS)
#undef ODLUMEX_EASE_FORMS

Function Ease(EaseType type);
float Ease(EaseType type, float t);

// 0, then the time elapsed after each frame (Time::deltaTime() added at each pull) while it
// is below the duration, then the first elapsed time at or past it.
Generator<float> NewTimer(float duration);
// start, start + step, ... while not above end. A step of 0 or less logs an error and
// yields nothing.
Generator<int> NewCounter(int start, int end, int step);
// Per axis ease(start, end - start, elapsed, duration) for each value of NewTimer(duration).
Generator<engine::Vector3> NewEase(Function ease, engine::Vector3 start, engine::Vector3 end,
                                   float duration);
// The same driven by NewCounter(0, slices + 1, 1) over a total of slices + 1.
Generator<engine::Vector3> NewEase(Function ease, engine::Vector3 start, engine::Vector3 end,
                                   int slices);

engine::Vector3 QuadBezier(engine::Vector3 start, engine::Vector3 control, engine::Vector3 end,
                           float t);
engine::Vector3 CubicBezier(engine::Vector3 start, engine::Vector3 control1,
                            engine::Vector3 control2, engine::Vector3 end, float t);
engine::Vector3 CatmullRom(engine::Vector3 previous, engine::Vector3 start, engine::Vector3 end,
                           engine::Vector3 next, float t);
// de Casteljau's scheme with eased steps; reduces `points` in place and returns points[0].
engine::Vector3 Bezier(const Function& ease, std::vector<engine::Vector3>& points,
                       float elapsedTime, float duration);
// The curve through Bezier() at each value of NewTimer(duration), or at slices + 1 evenly
// counted steps.
Generator<engine::Vector3> NewBezier(Function ease, std::vector<engine::Vector3> points,
                                     float duration);
Generator<engine::Vector3> NewBezier(Function ease, std::vector<engine::Vector3> points,
                                     int slices);
// Each segment in `slices` steps, the end points repeated as their own neighbours; a loop
// closes the curve back to the first point.
Generator<engine::Vector3> NewCatmullRom(std::vector<engine::Vector3> points, int slices,
                                         bool loop);
// The same over object positions, read as each point is made; the sequence ends when one of
// the objects is gone.
Generator<engine::Vector3> NewBezier(Function ease, std::vector<engine::Ref<engine::Transform>> points,
                                     float duration);
Generator<engine::Vector3> NewCatmullRom(std::vector<engine::Ref<engine::Transform>> points,
                                         int slices, bool loop);

}  // namespace Odlumex::Utils::Interpolate

/*
 * Turns an elapsed time or a step count into eased values and points along curves. Ease() hands
 * out the four-argument form of a named ease, and EasePoint applies such a function to each axis.
 * The generators pull from NewTimer or NewCounter, or count steps themselves, and compute one
 * point per pull. They take their arguments by value, since a body first runs after the call has
 * returned and a reference could dangle by then.
 */
#include "geometry/interpolate.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/time/time.h"
#include "engine/tween/tween.h"

namespace Odlumex::Utils::Interpolate {

using engine::Vector3;

namespace {
// The comparison comes first so that a duration of 0 gives 1 and is never divided by.
float Progress(float elapsedTime, float duration) {
    return elapsedTime >= duration ? 1.0f : elapsedTime / duration;
}

// The positions of the objects, or false when one of them is gone.
bool Positions(const std::vector<engine::Ref<engine::Transform>>& transforms,
               std::vector<Vector3>& out) {
    out.clear();
    for (const engine::Ref<engine::Transform>& t : transforms) {
        if (!t) return false;
        out.push_back(t->position());
    }
    return true;
}

// A walk of `slices` steps a segment and the end point last; none without points or slices.
int CatmullRomSteps(int n, int slices, bool loop) {
    // Four points in 10 slices give 3 * 10 + 1 = 31 steps, or 41 in a loop; a single open point
    // gives 1.
    if (n == 0 || slices < 1) return 0;
    return (loop ? n : n - 1) * slices + 1;
}

Vector3 CatmullRomStep(const std::vector<Vector3>& p, int slices, bool loop, int i) {
    const int n = static_cast<int>(p.size());
    // Neighbours past the ends: a loop wraps, so -1 of 4 points is 3, and an open curve repeats
    // its end point. The extra + n is needed because % keeps the sign of a negative k.
    auto at = [&](int k) {
        return p[static_cast<std::size_t>(loop ? ((k % n) + n) % n : std::clamp(k, 0, n - 1))];
    };
    // The final i falls on step 0 of the segment after the last, where t is 0 and CatmullRom
    // returns its start, the closing point.
    const int segment = i / slices, step = i % slices;
    return CatmullRom(at(segment - 1), at(segment), at(segment + 1), at(segment + 2),
                      float(step) / float(slices));
}

Vector3 EasePoint(const Function& ease, Vector3 start, Vector3 end, float elapsed, float duration) {
    return {ease(start.x, end.x - start.x, elapsed, duration),
            ease(start.y, end.y - start.y, elapsed, duration),
            ease(start.z, end.z - start.z, elapsed, duration)};
}
}  // namespace

// The curves are the tween module's.
#define ODLUMEX_EASE_FORMS(name)                                                    \
    float name(float t) { return engine::tween::Evaluate(engine::tween::Ease::name, t); } \
    float name(float start, float distance, float t) { return start + distance * name(t); } \
    float name(float start, float distance, float elapsedTime, float duration) {    \
        return name(start, distance, Progress(elapsedTime, duration));             \
    }
ODLUMEX_INTERPOLATE_EASES(ODLUMEX_EASE_FORMS)
#undef ODLUMEX_EASE_FORMS

Function Ease(EaseType type) {
    // Each ease has three overloads, so the cast picks the one with Function's signature.
    switch (type) {
#define ODLUMEX_EASE_CASE(name) \
    case EaseType::name:        \
        return static_cast<float (*)(float, float, float, float)>(&name);
        ODLUMEX_INTERPOLATE_EASES(ODLUMEX_EASE_CASE)
#undef ODLUMEX_EASE_CASE
    }
    return static_cast<float (*)(float, float, float, float)>(&Linear);
}

float Ease(EaseType type, float t) { return Ease(type)(0.0f, 1.0f, t, 1.0f); }

Generator<float> NewTimer(float duration) {
    float elapsed = 0.0f;
    co_yield elapsed;
    // With a duration of 1 and frames of 0.4 the values are 0, 0.4, 0.8 and 1.2; Progress turns
    // the overshoot into exactly 1.
    while (elapsed < duration) {
        elapsed += engine::Time::deltaTime();
        co_yield elapsed;
    }
}

Generator<int> NewCounter(int start, int end, int step) {
    if (step <= 0) {
        engine::Debug::LogError("Interpolate.NewCounter needs a step above 0, got " +
                                std::to_string(step));
        co_return;
    }
    // 64 bits keep value += step from overflowing when end is near the largest int.
    for (std::int64_t value = start; value <= end; value += step) co_yield static_cast<int>(value);
}

Generator<Vector3> NewEase(Function ease, Vector3 start, Vector3 end, float duration) {
    for (float elapsed : NewTimer(duration)) co_yield EasePoint(ease, start, end, elapsed, duration);
}

Generator<Vector3> NewEase(Function ease, Vector3 start, Vector3 end, int slices) {
    // With 3 slices the total is 4 and the counter runs from 0 to 4, so five points come out, at
    // 0, 0.25, 0.5, 0.75 and 1.
    const float total = float(slices + 1);
    for (int i : NewCounter(0, slices + 1, 1)) co_yield EasePoint(ease, start, end, float(i), total);
}

Vector3 QuadBezier(Vector3 start, Vector3 control, Vector3 end, float t) {
    const float s = 1.0f - t;
    return start * (s * s) + control * (2.0f * s * t) + end * (t * t);
}

Vector3 CubicBezier(Vector3 start, Vector3 control1, Vector3 control2, Vector3 end, float t) {
    const float s = 1.0f - t;
    return start * (s * s * s) + control1 * (3.0f * s * s * t) + control2 * (3.0f * s * t * t) +
           end * (t * t * t);
}

Vector3 CatmullRom(Vector3 previous, Vector3 start, Vector3 end, Vector3 next, float t) {
    // At t = 0 the four weights are 0, 1, 0, 0 and at t = 1 they are 0, 0, 1, 0, so the curve
    // passes through start and end while the outer points only bend it.
    const float t2 = t * t, t3 = t2 * t;
    return previous * (-0.5f * t + t2 - 0.5f * t3) + start * (1.0f - 2.5f * t2 + 1.5f * t3) +
           end * (0.5f * t + 2.0f * t2 - 1.5f * t3) + next * (-0.5f * t2 + 0.5f * t3);
}

Vector3 Bezier(const Function& ease, std::vector<Vector3>& points, float elapsedTime,
               float duration) {
    if (points.empty()) return Vector3::zero();
    // Each pass leaves one point fewer. Writing in place works because points[i + 1] still holds
    // its value from the previous pass when points[i] is made. Linear at half time takes x values
    // 0, 10, 30 to 5, 20 and then 12.5.
    for (std::size_t j = points.size() - 1; j > 0; --j) {
        for (std::size_t i = 0; i < j; ++i)
            points[i] = EasePoint(ease, points[i], points[i + 1], elapsedTime, duration);
    }
    return points[0];
}

Generator<Vector3> NewBezier(Function ease, std::vector<Vector3> points, float duration) {
    for (float elapsed : NewTimer(duration)) {
        // Bezier() overwrites its input, so each value starts from a fresh copy of the control
        // points.
        std::vector<Vector3> work = points;
        co_yield Bezier(ease, work, elapsed, duration);
    }
}

Generator<Vector3> NewBezier(Function ease, std::vector<Vector3> points, int slices) {
    const float total = float(slices + 1);
    for (int i : NewCounter(0, slices + 1, 1)) {
        std::vector<Vector3> work = points;
        co_yield Bezier(ease, work, float(i), total);
    }
}

Generator<Vector3> NewBezier(Function ease, std::vector<engine::Ref<engine::Transform>> points,
                             float duration) {
    std::vector<Vector3> work;
    for (float elapsed : NewTimer(duration)) {
        // Refilling work on every pull both undoes the reduction by Bezier() and follows objects
        // that move.
        if (!Positions(points, work)) co_return;
        co_yield Bezier(ease, work, elapsed, duration);
    }
}

Generator<Vector3> NewCatmullRom(std::vector<engine::Ref<engine::Transform>> points, int slices,
                                 bool loop) {
    std::vector<Vector3> positions;
    const int steps = CatmullRomSteps(static_cast<int>(points.size()), slices, loop);
    for (int i = 0; i < steps; ++i) {
        if (!Positions(points, positions)) co_return;
        co_yield CatmullRomStep(positions, slices, loop, i);
    }
}

Generator<Vector3> NewCatmullRom(std::vector<Vector3> points, int slices, bool loop) {
    const int steps = CatmullRomSteps(static_cast<int>(points.size()), slices, loop);
    for (int i = 0; i < steps; ++i) co_yield CatmullRomStep(points, slices, loop, i);
}

}  // namespace Odlumex::Utils::Interpolate

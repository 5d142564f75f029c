#pragma once
// Shakes and punches of a Vector3 value (a position, Euler angles or a scale) through a
// getter and a setter. Both move the value away from where it was when the tween started and
// end exactly there. Shake directions come from the engine's shared random source
// (engine::Random), so a seeded run shakes the same way every time.
#include <functional>

#include "engine/base/base.h"
#include "engine/tween/core.h"

namespace engine::tween {

struct ShakeOptions {
    // Shakes per second.
    int vibrato = 10;
    // How far, in degrees (0..180), each shake may turn away from the reverse of the last.
    float randomness = 90.0f;
    // Offsets are rounded to whole units.
    bool snapping = false;
    // Shakes shrink to nothing by the end; otherwise they keep full strength until the last.
    bool fadeOut = true;
};

// Random offsets of at most `strength` on each axis, `vibrato` times per second.
Tween Shake(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
            float duration, Vector3 strength, ShakeOptions options = {});

struct PunchOptions {
    // Swings per second.
    int vibrato = 10;
    // How far each swing goes back past the start, relative to the swing before (0..1).
    float elasticity = 1.0f;
    bool snapping = false;
};

// A knock by `punch` that swings back and forth around the start and settles there.
Tween Punch(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
            Vector3 punch, float duration, PunchOptions options = {});

}  // namespace engine::tween

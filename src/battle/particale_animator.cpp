/*
 * Steps a particle system by real time while the game is paused, measuring from lastTime, which
 * Update refreshes.
 */
#include "battle/particale_animator.h"

#include "engine/time/time.h"

namespace {
constexpr float kPausedScale = 0.001f;
}

void ParticaleAnimator::Start() { lastTime = engine::Time::realtimeSinceStartup(); }

void ParticaleAnimator::Update() {
    const float now = engine::Time::realtimeSinceStartup();
    if (particle && engine::Time::timeScale() <= kPausedScale) {
        // The last argument continues from the current state; true would restart the effect every
        // paused frame.
        particle->Simulate(now - lastTime, true, false);
    }
    lastTime = now;
}

void ParticaleAnimator::Restart() {
    lastTime = engine::Time::realtimeSinceStartup();
    if (particle) particle->Simulate(0.0f, true, true);
}

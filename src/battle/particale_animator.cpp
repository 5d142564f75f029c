#include "battle/particale_animator.h"

#include "engine/time/time.h"

void ParticaleAnimator::Awake() {
    if (!particle) particle = GetComponent<engine::ParticleSystem>();
}

void ParticaleAnimator::Start() { lastTime = engine::Time::realtimeSinceStartup(); }

void ParticaleAnimator::Update() {
    const float now = engine::Time::realtimeSinceStartup();
    if (engine::Time::timeScale() <= 0.001f && particle) particle->Simulate(now - lastTime, true, false);
    lastTime = now;
}

void ParticaleAnimator::Restart() {
    lastTime = engine::Time::realtimeSinceStartup();
    if (particle) particle->Simulate(0.0f, true, true);
}

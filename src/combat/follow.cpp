/*
 * Places a follower relative to its target, working from both current positions on each call and
 * keeping no state in between.
 */
#include "combat/follow.h"

#include <algorithm>

#include "engine/time/time.h"

void FixedFollow::Follow(engine::Transform* follower, engine::Transform* target) {
    follower->SetPosition(target->position() + offset);
}

void FixedLerpFollow::Follow(engine::Transform* follower, engine::Transform* target) {
    // A step of 0.02 s at lerpSpeed 10 closes 0.2 of the gap; the clamp prevents overshoot on long
    // steps.
    const float t = std::clamp(engine::Time::deltaTime() * lerpSpeed, 0.0f, 1.0f);
    follower->SetPosition(engine::Vector3::Lerp(follower->position(), target->position() + offset, t));
}

void RingFollow::Follow(engine::Transform* follower, engine::Transform* target) {
    const engine::Vector3 away = follower->position() - target->position();
    if (away.magnitude() <= range) return;
    follower->SetPosition(target->position() + away.normalized() * range);
}

/*
 * Measures each frame's delta from LastTime, which Update moves on even while pausing, so resuming
 * causes no jump.
 */
#include "combat/zep_timer.h"

#include "engine/time/time.h"

void ZepTimer::OnAwake() { LastTime = engine::Time::time(); }

void ZepTimer::Resume() {
    Pausing = false;
    LastTime = engine::Time::time();
}

void ZepTimer::Update() {
    const float now = engine::Time::time();
    DeltaTime_ = now - LastTime;
    LastTime = now;
    if (!Pausing) FrameCount_ += 1.0f;
}

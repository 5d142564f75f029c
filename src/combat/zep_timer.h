#pragma once
// The pattern engine's frame clock, one per scene: its delta is the difference of the
// engine's scaled time between frames, so bullets, waits and auto release stand still at
// time scale 0. It steps before the other behaviours (execution order -900, see
// docs/ARCHITECTURE.md), so a shot fired from a character's Update already moves its
// bullets by this frame's delta.
#include "combat/zep_singleton.h"

class ZepTimer : public ZepSingleton<ZepTimer> {
    ENGINE_BEHAVIOUR(ZepTimer, ZepSingleton<ZepTimer>)
    ENGINE_EXECUTION_ORDER(ZepTimer, -900)

public:
    float LastTime = 0.0f;   // engine time at the previous frame, seconds
    float DeltaTime_ = 0.0f;  // seconds
    float FrameCount_ = 0.0f;
    bool Pausing = false;

    // 0 while pausing.
    float DeltaTime() const { return Pausing ? 0.0f : DeltaTime_; }
    float FrameCount() const { return FrameCount_; }
    void Pause() { Pausing = true; }
    void Resume();

    void Update() override;

protected:
    void OnAwake() override;
};

// Runs routines for objects that may be switched off before the routine ends (the auto
// release of a bullet outlives its shot).
class ZepRoutineRunner : public ZepSingleton<ZepRoutineRunner> {
    ENGINE_BEHAVIOUR(ZepRoutineRunner, ZepSingleton<ZepRoutineRunner>)
public:
    engine::RoutineHandle StartIE(engine::Routine routine) { return StartRoutine(std::move(routine)); }
};

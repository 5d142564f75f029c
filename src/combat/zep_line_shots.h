#pragma once
// Shots that fire lines and fans: the straight line, the n-way fan and its variants (spread,
// overtake, sine-wave bullets, a waving centre) and the homing stream. A fan fires its
// bullets in lines of _WayNum, each line after _NextLineDelay.
#include "combat/zep_base_shot.h"

// _BulletNum bullets at _Angle, _BetweenDelay apart.
class ZepLinearShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepLinearShot, ZepBaseShot)
public:
    float Angle = 180.0f;         // degrees
    float BetweenDelay = 0.1f;    // seconds
    void Shot() override { StartRoutine(Fire()); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Fire();
};

class ZepNwayShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepNwayShot, ZepBaseShot)
public:
    int WayNum = 5;
    float CenterAngle = 180.0f;   // degrees
    float BetweenAngle = 10.0f;   // degrees
    float NextLineDelay = 0.1f;   // seconds
    void Shot() override { StartRoutine(Fire()); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Fire();
};

// All lines in one frame, each slower by _DiffSpeed than the one before; a speed that would
// not be above 0 gets |_DiffSpeed| back until it is.
class ZepSpreadNwayShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepSpreadNwayShot, ZepBaseShot)
public:
    int WayNum = 8;
    float CenterAngle = 180.0f;
    float BetweenAngle = 10.0f;
    float DiffSpeed = 0.5f;  // units per second
    void Shot() override { StartRoutine(Fire()); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Fire();
};

// Each later line faster by _DiffSpeed and turned by a further _ShiftAngle.
class ZepOverTakeNwayShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepOverTakeNwayShot, ZepBaseShot)
public:
    int WayNum = 8;
    float CenterAngle = 180.0f;
    float BetweenAngle = 10.0f;
    float DiffSpeed = 0.5f;
    float ShiftAngle = 0.0f;
    float NextLineDelay = 0.1f;
    void Shot() override { StartRoutine(Fire()); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Fire();
};

// Fans of bullets that sway on their own (the mover's wave mode).
class ZepSinWaveBulletNwayShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepSinWaveBulletNwayShot, ZepBaseShot)
public:
    int WayNum = 5;
    float CenterAngle = 180.0f;
    float WaveRangeSize = 40.0f;  // degrees
    float WaveSpeed = 10.0f;
    float BetweenAngle = 5.0f;
    float NextLineDelay = 0.1f;
    void Shot() override { StartRoutine(Fire()); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Fire();
};

// Fans whose centre sways with ZepTimer's frame count.
class ZepWavingNwayShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepWavingNwayShot, ZepBaseShot)
public:
    int WayNum = 5;
    float WaveCenterAngle = 180.0f;
    float WaveRangeSize = 40.0f;
    float WaveSpeed = 10.0f;
    float BetweenAngle = 5.0f;
    float NextLineDelay = 0.1f;
    void Shot() override { StartRoutine(Fire()); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Fire();
};

// Each bullet aimed at the target and homing on it, _BetweenDelay apart.
class ZepHomingShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepHomingShot, ZepBaseShot)
public:
    float BetweenDelay = 0.1f;
    float HomingAngleSpeed = 20.0f;  // degrees per second
    ZepTargetFinder target;
    void Shot() override { StartRoutine(Fire()); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Fire();
};

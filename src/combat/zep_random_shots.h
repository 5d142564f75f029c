#pragma once
// Shots with random angles, speeds and delays (the engine's seeded Random).
#include "combat/zep_base_shot.h"

// Bullets in random order, speed uniform in [_RandomSpeedMin, _RandomSpeedMax], angle uniform
// in _RandomRangeSize around _RandomCenterAngle; with _EvenlyDistribute, bullet index k falls
// in quarter floor(k / floor(_BulletNum / 4)) of that range (at least one bullet a quarter).
class ZepRandomShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepRandomShot, ZepBaseShot)
public:
    float RandomCenterAngle = 180.0f;
    float RandomRangeSize = 30.0f;
    float RandomSpeedMin = 1.0f;
    float RandomSpeedMax = 3.0f;
    float RandomDelayMin = 0.01f;
    float RandomDelayMax = 0.1f;
    bool EvenlyDistribute = true;
    void Shot() override { StartRoutine(Fire()); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Fire();
};

// Bullet i uniform within _RandomRangeSize around _StartAngle + _ShiftAngle * i, at _BulletSpeed.
class ZepRandomSpiralShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepRandomSpiralShot, ZepBaseShot)
public:
    float StartAngle = 180.0f;
    float ShiftAngle = 5.0f;
    float RandomRangeSize = 30.0f;
    float RandomSpeedMin = 1.0f;
    float RandomSpeedMax = 3.0f;
    float RandomDelayMin = 0.01f;
    float RandomDelayMax = 0.1f;
    void Shot() override { StartRoutine(Fire()); }
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    // Waits a time drawn from [_RandomDelayMin, _RandomDelayMax] when that range is usable.
    engine::Routine RandomDelay();

private:
    engine::Routine Fire();
};

// Arms as the spiral multi shot, each angle spread within _RandomRangeSize, speed uniform in
// [_RandomSpeedMin, _RandomSpeedMax], a random delay after each set of arms.
class ZepRandomSpiralMultiShot : public ZepRandomSpiralShot {
    ENGINE_BEHAVIOUR(ZepRandomSpiralMultiShot, ZepRandomSpiralShot)
public:
    int SpiralWayNum = 4;
    void Shot() override { StartRoutine(Fire()); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Fire();
};

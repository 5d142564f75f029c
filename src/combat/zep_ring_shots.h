#pragma once
// Shots that fire around a centre: the ring, the ring with a hole, and the spirals (one arm,
// several arms, and fans on one or several arms).
#include "combat/zep_base_shot.h"

// All at once, 360 / _BulletNum degrees apart.
class ZepCircleShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepCircleShot, ZepBaseShot)
public:
    void Shot() override { StartRoutine(Fire()); }

private:
    engine::Routine Fire();
};

// The ring without the angles within _HoleSize / 2 of _HoleCenterAngle (stored in [0, 360]).
class ZepHoleCircleShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepHoleCircleShot, ZepBaseShot)
public:
    float HoleCenterAngle = 180.0f;  // degrees
    float HoleSize = 20.0f;          // degrees
    void Shot() override { StartRoutine(Fire()); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Fire();
};

// Bullet i at _StartAngle + _ShiftAngle * i, _BetweenDelay apart.
class ZepSpiralShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepSpiralShot, ZepBaseShot)
public:
    float StartAngle = 180.0f;
    float ShiftAngle = 5.0f;
    float BetweenDelay = 0.2f;
    void Shot() override { StartRoutine(Fire()); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Fire();
};

// _SpiralWayNum arms 360 / _SpiralWayNum apart, turning by _ShiftAngle from one set of arms to
// the next, _BetweenDelay between sets.
class ZepSpiralMultiShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepSpiralMultiShot, ZepBaseShot)
public:
    int SpiralWayNum = 4;
    float StartAngle = 180.0f;
    float ShiftAngle = 5.0f;
    float BetweenDelay = 0.2f;
    void Shot() override { StartRoutine(Fire()); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Fire();
};

// Fans whose centre turns by _ShiftAngle from one line to the next.
class ZepSpiralNwayShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepSpiralNwayShot, ZepBaseShot)
public:
    int WayNum = 5;
    float StartAngle = 180.0f;
    float ShiftAngle = 5.0f;
    float BetweenAngle = 10.0f;
    float NextLineDelay = 0.1f;
    void Shot() override { StartRoutine(Fire()); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Fire();
};

// A fan of _WayNum on each of _SpiralWayNum arms, the arms turning by _ShiftAngle from one set
// to the next, _NextLineDelay between sets.
class ZepSpiralMultiNwayShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepSpiralMultiNwayShot, ZepBaseShot)
public:
    int SpiralWayNum = 4;
    int WayNum = 5;
    float StartAngle = 180.0f;
    float ShiftAngle = 5.0f;
    float BetweenAngle = 5.0f;
    float NextLineDelay = 0.1f;
    void Shot() override { StartRoutine(Fire()); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Fire();
};

#pragma once
// The game's own patterns: the zig-zag stream aimed beside the ship, the telegraphed
// stretched shot, and the random spray within a fixed cone.
#include "combat/zep_line_shots.h"
#include "combat/zep_random_shots.h"

// Bursts aimed 20 degrees to one side of the target, the side alternating from burst to burst,
// with a saw-tooth sweep of up to 5 degrees. _turn and _num carry over from one Shot to the
// next, so the side of the first burst alternates between shots.
class ZepMyWaveBullet : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepMyWaveBullet, ZepBaseShot)
public:
    int NumBulletPerShot = 50;
    float DelayOnShot = 0.01f;  // seconds between the bullets of a burst
    int NumBulletBeforeTurn = 5;
    ZepTargetFinder target{.TargetIsPlayerContain = true};
    int _turn = 0;  // bursts fired so far
    int _num = 0;   // bullets fired so far

    void Shot() override { StartRoutine(Fire()); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Fire();
};

// Each bullet is placed on the shot pointing at the target, stretched like a beam over
// bullet_timeScale seconds (its SpriteCutter), and then launched in the current aim. A bullet
// released during its stretch ends the shot; one still held when the shot goes away is
// returned to the pool.
class ZepMyWaveLazeBullet : public ZepLinearShot {
    ENGINE_BEHAVIOUR(ZepMyWaveLazeBullet, ZepLinearShot)
public:
    bool changeBulletSize = false;
    engine::Vector2 bullet_startScale;
    engine::Vector2 bullet_endScale;
    float bullet_timeScale = 0.0f;  // seconds of stretch, and of hold before launch
    ZepTargetFinder target;
    bool Aiming = false;
    engine::Ref<ZepBullet> bullet;  // the bullet being prepared

    void Shot() override;
    void OnDisable() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    bool Aim();
    void ReleaseHeldBullet();
    engine::Routine Fire();
    engine::Routine AimWhileShooting();
    bool _warnedNoCutter = false;
};

// Bullets at _BulletSpeed, each at an angle drawn within _RandomRangeSize around _StartAngle,
// a random delay apart; the random speed range only gates the shot.
class ZepMyWaveXaoXot2 : public ZepRandomSpiralShot {
    ENGINE_BEHAVIOUR(ZepMyWaveXaoXot2, ZepRandomSpiralShot)
public:
    void Shot() override { StartRoutine(Fire()); }

private:
    engine::Routine Fire();
};

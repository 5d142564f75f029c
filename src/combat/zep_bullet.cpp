#include "combat/zep_bullet.h"

#include <cmath>

#include "combat/zep_timer.h"

BaseBullet* ZepBullet::baseBullet() {
    if (!_baseBullet) _baseBullet = GetComponent<BaseBullet>();
    return _baseBullet.get();
}

void ZepBullet::Shot(float speed, float angle, float accelSpeed, float accelTurn, bool homing,
                     engine::Transform* homingTarget, float homingAngleSpeed, bool wave, float waveSpeed,
                     float waveRangeSize, bool pauseAndResume, float pauseTime, float resumeTime,
                     ZepUtil::AXIS axisMove) {
    if (_shooting) return;
    _shooting = true;
    Flight flight{speed,
                  angle,
                  accelSpeed,
                  accelTurn,
                  {homing, homingTarget, homingAngleSpeed, wave, waveSpeed, waveRangeSize},
                  pauseAndResume,
                  pauseTime,
                  resumeTime,
                  axisMove};
    StartRoutine(Move(std::move(flight)));
}

void ZepBullet::ResetSprite() {
    if (BaseBullet* bullet = baseBullet()) bullet->ResetSprite();
}

void ZepBullet::OnEnable() { ++_spawnSerial; }

void ZepBullet::OnDisable() {
    StopAllRoutines();
    ZepTransformExtention::ResetPosition(transform(), false);
    ZepTransformExtention::ResetRotation(transform(), false);
    _shooting = false;
}

// The heading is the world z angle, or minus the world y angle on the x-z plane; the Euler
// angles are read once a frame and the rotation set at most once, since converting between a
// rotation and its angles is the larger part of a bullet's step.
float ZepBullet::Heading(ZepUtil::AXIS axis, engine::Vector3 euler) {
    return axis == ZepUtil::AXIS::X_AND_Z ? -euler.y : euler.z;
}

engine::Quaternion ZepBullet::WithHeading(ZepUtil::AXIS axis, engine::Vector3 euler, float angle) {
    if (axis == ZepUtil::AXIS::X_AND_Z) return engine::Quaternion::Euler(euler.x, -angle, euler.z);
    return engine::Quaternion::Euler(euler.x, euler.y, angle);
}

engine::Routine ZepBullet::Move(Flight f) {
    engine::Transform* t = transform();
    engine::Quaternion rotation = WithHeading(f.axis, t->eulerAngles(), f.angle);
    t->SetRotation(rotation);
    const bool pauseWindow = f.pauseAndResume && f.pauseTime >= 0.0f && f.pauseTime < f.resumeTime;
    const engine::Vector3 nose = f.axis == ZepUtil::AXIS::X_AND_Z ? engine::Vector3::forward() : engine::Vector3::up();
    float age = 0.0f;
    float frames = 0.0f;
    bool first = true;
    while (true) {
        const float dt = ZepTimer::Instance()->DeltaTime();
        if (first) {
            first = false;
        } else {
            age += dt;
            if (pauseWindow && f.pauseTime <= age && age < f.resumeTime) {
                co_await engine::NextFrame{};
                continue;
            }
            const Steering& s = f.steering;
            if (!s.homing && !s.wave && f.accelTurn == 0.0f) {
                rotation = t->rotation();  // it never turns: no need to read its heading back
            } else {
                const engine::Vector3 euler = t->eulerAngles();
                const float heading = Heading(f.axis, euler);
                float next = heading;
                if (s.homing) {
                    if (s.homingTarget && s.homingAngleSpeed > 0.0f) {
                        const float wanted = ZepUtil::GetAngleFromTwoPosition(t, s.homingTarget.get(), f.axis);
                        next = engine::Mathf::MoveTowardsAngle(heading, wanted, dt * s.homingAngleSpeed);
                    }
                } else if (s.wave) {
                    f.angle += f.accelTurn * dt;
                    if (s.waveSpeed > 0.0f && s.waveRangeSize > 0.0f) {
                        next = f.angle + s.waveRangeSize * 0.5f * std::sin(s.waveSpeed * frames / 100.0f);
                    }
                    frames += 1.0f;
                } else {
                    next = heading + f.accelTurn * dt;
                }
                if (next != heading) {
                    rotation = WithHeading(f.axis, euler, next);
                    t->SetRotation(rotation);
                } else {
                    rotation = t->rotation();
                }
            }
        }
        f.speed += f.accelSpeed * dt;
        t->SetPosition(t->position() + (rotation * nose).normalized() * (f.speed * dt));
        co_await engine::NextFrame{};
    }
}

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

float ZepBullet::Heading(ZepUtil::AXIS axis) {
    const engine::Vector3 e = transform()->eulerAngles();
    return axis == ZepUtil::AXIS::X_AND_Z ? -e.y : e.z;
}

void ZepBullet::SetHeading(ZepUtil::AXIS axis, float angle) {
    if (axis == ZepUtil::AXIS::X_AND_Z) {
        ZepTransformExtention::SetEulerAnglesY(transform(), -angle);
    } else {
        ZepTransformExtention::SetEulerAnglesZ(transform(), angle);
    }
}

engine::Routine ZepBullet::Move(Flight f) {
    SetHeading(f.axis, f.angle);
    const bool pauseWindow = f.pauseAndResume && f.pauseTime >= 0.0f && f.pauseTime < f.resumeTime;
    float age = 0.0f;
    float frames = 0.0f;
    bool first = true;
    while (true) {
        const float dt = ZepTimer::Instance()->DeltaTime();
        if (!first) {
            age += dt;
            if (pauseWindow && f.pauseTime <= age && age < f.resumeTime) {
                co_await engine::NextFrame{};
                continue;
            }
            const Steering& s = f.steering;
            if (s.homing) {
                if (s.homingTarget && s.homingAngleSpeed > 0.0f) {
                    const float wanted = ZepUtil::GetAngleFromTwoPosition(transform(), s.homingTarget.get(), f.axis);
                    SetHeading(f.axis, engine::Mathf::MoveTowardsAngle(Heading(f.axis), wanted, dt * s.homingAngleSpeed));
                }
            } else if (s.wave) {
                f.angle += f.accelTurn * dt;
                if (s.waveSpeed > 0.0f && s.waveRangeSize > 0.0f) {
                    SetHeading(f.axis, f.angle + s.waveRangeSize * 0.5f * std::sin(s.waveSpeed * frames / 100.0f));
                }
                frames += 1.0f;
            } else {
                SetHeading(f.axis, Heading(f.axis) + f.accelTurn * dt);
            }
        }
        first = false;
        f.speed += f.accelSpeed * dt;
        const engine::Vector3 direction =
            f.axis == ZepUtil::AXIS::X_AND_Z ? transform()->forward() : transform()->up();
        transform()->SetPosition(transform()->position() + direction.normalized() * (f.speed * dt));
        co_await engine::NextFrame{};
    }
}

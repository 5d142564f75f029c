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

// The heading is the world z angle, or minus the world y angle on the x-z plane. The mover keeps
// its own heading, rotation and step direction and rebuilds them only when the heading changes:
// converting a rotation back to its angles is the larger part of a bullet's step. It also keeps
// the world position it wrote, with the transform's world stamp after the write: while the
// stamp holds, nothing moved or turned the bullet or its parents, so neither is read back.
// Should anything else turn the bullet (or its parent), the world rotation no longer matches
// the kept one and the heading is read back from it.
float ZepBullet::Heading(ZepUtil::AXIS axis, engine::Vector3 euler) {
    return axis == ZepUtil::AXIS::X_AND_Z ? -euler.y : euler.z;
}

engine::Quaternion ZepBullet::WithHeading(ZepUtil::AXIS axis, engine::Vector3 euler, float angle) {
    if (axis == ZepUtil::AXIS::X_AND_Z) return engine::Quaternion::Euler(euler.x, -angle, euler.z);
    return engine::Quaternion::Euler(euler.x, euler.y, angle);
}

ZepBullet::Pose ZepBullet::Pose::Read(const engine::Transform* t, ZepUtil::AXIS axis) {
    Pose pose;
    pose.rotation = t->rotation();
    pose.euler = pose.rotation.eulerAngles();
    pose.heading = Heading(axis, pose.euler);
    pose.direction = (pose.rotation * Nose(axis)).normalized();
    return pose;
}

void ZepBullet::Pose::Turn(ZepUtil::AXIS axis, float angle) {
    // Kept in [0, 360), as a heading read back from the rotation is.
    heading = angle >= 0.0f && angle < 360.0f ? angle : engine::Mathf::Repeat(angle, 360.0f);
    rotation = WithHeading(axis, euler, angle);
    // A rotation made from angles is a unit quaternion, so it turns the nose into a unit vector.
    direction = rotation * Nose(axis);
}

bool ZepBullet::Pose::Shows(const engine::Transform* t) const {
    const engine::Quaternion now = t->rotation();
    return now.x == rotation.x && now.y == rotation.y && now.z == rotation.z && now.w == rotation.w;
}

engine::Vector3 ZepBullet::Nose(ZepUtil::AXIS axis) {
    return axis == ZepUtil::AXIS::X_AND_Z ? engine::Vector3::forward() : engine::Vector3::up();
}

engine::Routine ZepBullet::Move(Flight f) {
    engine::Transform* t = transform();
    Pose pose = Pose::Read(t, f.axis);
    pose.Turn(f.axis, f.angle);
    bool turned = true;  // the rotation is written with the step, one change of the transform
    engine::Vector3 at;  // the world position last written
    std::uint64_t written = 0;  // the world stamp just after that write
    const bool pauseWindow = f.pauseAndResume && f.pauseTime >= 0.0f && f.pauseTime < f.resumeTime;
    const Steering& s = f.steering;
    const bool turns = s.homing || s.wave || f.accelTurn != 0.0f;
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
            if (t->worldStamp() != written) {
                written = 0;
                if (!pose.Shows(t)) pose = Pose::Read(t, f.axis);
            }
            if (turns) {
                float next = pose.heading;
                if (s.homing) {
                    if (s.homingTarget && s.homingAngleSpeed > 0.0f) {
                        const float wanted = ZepUtil::GetAngleFromTwoPosition(t, s.homingTarget.get(), f.axis);
                        next = engine::Mathf::MoveTowardsAngle(pose.heading, wanted, dt * s.homingAngleSpeed);
                    }
                } else if (s.wave) {
                    f.angle += f.accelTurn * dt;
                    if (s.waveSpeed > 0.0f && s.waveRangeSize > 0.0f) {
                        next = f.angle + s.waveRangeSize * 0.5f * std::sin(s.waveSpeed * frames / 100.0f);
                    }
                    frames += 1.0f;
                } else {
                    next = pose.heading + f.accelTurn * dt;
                }
                if (next != pose.heading) {
                    pose.Turn(f.axis, next);
                    turned = true;
                }
            }
        }
        f.speed += f.accelSpeed * dt;
        at = (written != 0 ? at : t->position()) + pose.direction * (f.speed * dt);
        if (turned) {
            t->SetPositionAndRotation(at, pose.rotation);
            turned = false;
        } else {
            t->SetPosition(at);
        }
        written = t->worldStamp();
        co_await engine::NextFrame{};
    }
}

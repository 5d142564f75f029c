#pragma once
// The per-bullet mover of the pattern engine, added to a pooled bullet on its first use. One
// Shot starts a routine that steers and moves the bullet every frame on ZepTimer's delta until
// the bullet is switched off (returned to the pool).
#include <cstdint>

#include "combat/base_bullet.h"
#include "combat/zep_behaviour.h"
#include "combat/zep_util.h"

class ZepBullet : public ZepBehaviour {
    ENGINE_BEHAVIOUR(ZepBullet, ZepBehaviour)
public:
    // How the heading changes each frame beside the plain turn.
    struct Steering {
        bool homing = false;
        engine::Ref<engine::Transform> homingTarget;
        float homingAngleSpeed = 0.0f;  // degrees per second
        bool wave = false;
        float waveSpeed = 0.0f;
        float waveRangeSize = 0.0f;  // degrees
    };

    // The BaseBullet on this object, found on first use.
    BaseBullet* baseBullet();
    // The mover runs.
    bool Shooting() const { return _shooting; }
    // Counts the bullet's switch-ons, so a routine can tell one life of a pooled bullet from the next.
    std::uint32_t spawnSerial() const { return _spawnSerial; }

    // Ignored while the mover runs. The first frame sets the heading (world z := angle, or
    // for X_AND_Z world y := -angle) and already moves; `pauseTime` <= age < `resumeTime`
    // holds the bullet still when `pauseAndResume` and 0 <= pauseTime < resumeTime.
    void Shot(float speed, float angle, float accelSpeed, float accelTurn, bool homing,
              engine::Transform* homingTarget, float homingAngleSpeed, bool wave, float waveSpeed,
              float waveRangeSize, bool pauseAndResume, float pauseTime, float resumeTime,
              ZepUtil::AXIS axisMove);
    // Asks the BaseBullet to restore its own sprite.
    void ResetSprite();

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Flight {
        float speed;
        float angle;
        float accelSpeed;
        float accelTurn;
        Steering steering;
        bool pauseAndResume;
        float pauseTime;
        float resumeTime;
        ZepUtil::AXIS axis;
    };
    // The bullet's rotation as the mover set it, its heading and its unit step direction.
    struct Pose {
        engine::Quaternion rotation;
        engine::Vector3 euler;  // the angles beside the heading stay as they were read
        float heading = 0.0f;
        engine::Vector3 direction;

        static Pose Read(const engine::Transform* t, ZepUtil::AXIS axis);
        // Gives the pose the heading `angle`; the caller writes the rotation to the transform.
        void Turn(ZepUtil::AXIS axis, float angle);
        // The transform still shows this rotation (nothing else turned it).
        bool Shows(const engine::Transform* t) const;
    };
    engine::Routine Move(Flight flight);
    static engine::Vector3 Nose(ZepUtil::AXIS axis);
    static float Heading(ZepUtil::AXIS axis, engine::Vector3 euler);
    static engine::Quaternion WithHeading(ZepUtil::AXIS axis, engine::Vector3 euler, float angle);

    engine::Ref<BaseBullet> _baseBullet;
    bool _shooting = false;
    std::uint32_t _spawnSerial = 0;
};

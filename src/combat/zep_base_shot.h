#pragma once
// The base of every bullet pattern: settings shared by all shot types, and the steps they are
// built from: take a bullet from the pool, launch it with its mover, hand it to auto release,
// and finish (the callback message). Each shot type's Shot starts its own routine on the
// shot's object; a shot whose settings cannot fire logs its warning and fires nothing.
#include <string>

#include "combat/zep_behaviour.h"
#include "combat/zep_bullet.h"
#include "combat/zep_shot_ctrl.h"
#include "engine/anim/anim.h"
#include "engine/render/render.h"

class ZepBaseShot : public ZepBehaviour {
    ENGINE_BEHAVIOUR(ZepBaseShot, ZepBehaviour)
public:
    engine::Ref<engine::GameObject> BulletPrefab;  // a BaseBullet template
    bool ChangeBulletSprite = false;
    engine::SpriteRef BulletSprite;
    int BulletNum = 10;
    float BulletDelay = 0.1f;        // seconds
    float BulletSpeed = 2.0f;        // units per second
    float AccelerationSpeed = 0.0f;  // units per second squared
    float AccelerationTurn = 0.0f;   // degrees per second
    bool UsePauseAndResume = false;
    float PauseTime = 0.0f;   // bullet age in seconds
    float ResumeTime = 0.0f;  // bullet age in seconds
    bool InitialPooling = false;
    bool UseAutoRelease = false;
    float AutoReleaseTime = 10.0f;  // seconds
    engine::Ref<engine::GameObject> CallbackReceiver;
    std::string CallbackMethod;
    bool canPlaySound = false;  // carried by templates; nothing reads it
    engine::Ref<engine::Animator> anim;
    engine::Ref<ZepShotCtrl> ShotCtrl_;
    bool Shooting = false;

    // Fires once.
    virtual void Shot() = 0;

    // The set controller, else the first one on this object or its parents, remembered.
    ZepShotCtrl* ShotCtrl();
    void SetShotCtrl(ZepShotCtrl* controller) { ShotCtrl_ = controller; }
    // Fires the animator's trigger "Shoot" when there is one.
    void PlayAnimation();
    // A bullet from the pool with its mover and look; none (with the warning) without a template.
    ZepBullet* GetBullet(engine::Vector3 position, engine::Quaternion rotation, bool forceInstantiate);
    // Starts the bullet's mover with this shot's acceleration, turn and pause settings, in
    // the controller's plane (X_AND_Y without one). Nothing for no bullet.
    void ShotBullet(ZepBullet* bullet, float speed, float angle, bool homing = false,
                    engine::Transform* homingTarget = nullptr, float homingAngleSpeed = 0.0f,
                    bool wave = false, float waveSpeed = 0.0f, float waveRangeSize = 0.0f);
    // With UseAutoRelease, returns the bullet to the pool AutoReleaseTime seconds (ZepTimer)
    // from now, unless that life of the bullet ended before. Runs on ZepRoutineRunner.
    void AutoReleaseBulletObject(engine::GameObject* bulletObject);
    // Sends CallbackMethod to CallbackReceiver's object; the shot is no longer shooting.
    void FinishedShot();

    void Awake() override;
    void OnDisable() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    ZepBaseShot() = default;
    ZepBaseShot(const ZepBaseShot& other) = default;

    ZepUtil::AXIS Axis();
    // The start of a shot routine: false (with `warning` when the settings are not
    // `settingsOk`) when it must not fire; otherwise the shot is shooting.
    bool BeginShot(bool settingsOk, std::string_view warning);
    // Way `way` of a fan of `wayNum` centred on `centerAngle`: an even fan starts half a step
    // below the centre, so its ways straddle it.
    static float FanAngle(int way, int wayNum, float centerAngle, float betweenAngle);
    // Takes a bullet at the shot's own place, launches it and hands it to auto release;
    // false when no bullet could be taken.
    bool Launch(float speed, float angle, bool homing = false, engine::Transform* homingTarget = nullptr,
                float homingAngleSpeed = 0.0f, bool wave = false, float waveSpeed = 0.0f,
                float waveRangeSize = 0.0f);
};

// How a shot finds what it aims at: the player root, else the set target, else (when allowed)
// the first object with the tag. Fields are declared by the shot types that have them.
struct ZepTargetFinder {
    bool SetTargetFromTag = true;
    std::string TargetTagName = "Player";
    engine::Ref<engine::Transform> TargetTransform;
    bool TargetIsPlayerContain = false;

    // Remembers a target found by tag in TargetTransform.
    engine::Transform* Find();
    // The common fields; `withPlayerRoot` adds _TargetIsPlayerContain.
    void VisitFields(engine::FieldVisitor& v, bool withPlayerRoot);
};

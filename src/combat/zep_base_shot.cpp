/*
 * Supplies the steps from which the shot types build their firing routines. A routine calls
 * BeginShot once, Launch for each bullet and FinishedShot at the end; Launch takes a pooled
 * bullet, starts its mover and starts its release countdown. The Shooting flag is set by BeginShot
 * and cleared by FinishedShot or OnDisable, and while it is set BeginShot refuses a second run.
 * ZepTargetFinder stands apart and gives aimed shots their target.
 */
#include "combat/zep_base_shot.h"

#include "battle/player.h"
#include "combat/zep_object_pool.h"
#include "combat/zep_timer.h"
#include "core/simple_pool.h"
#include "engine/base/base.h"

namespace {

// One life of a pooled bullet: the routine gives up when the bullet has been returned
// meanwhile, also when the pool has handed the same object out again in the same frame.
engine::Routine ReleaseAfter(engine::Ref<ZepBullet> bullet, std::uint32_t spawn, float lifeSeconds) {
    // Age is tested before the delta is added, so a life of 0 ends on the first pass. With a life
    // of 0.05 and a delta of 0.02 the tests see 0, 0.02, 0.04 and 0.06, and the fourth releases.
    float age = 0.0f;
    while (true) {
        // Read again on each pass, because the bullet may be destroyed while the routine waits.
        const ZepBullet* mover = bullet.get();
        if (mover == nullptr || !mover->gameObject()->activeInHierarchy() || mover->spawnSerial() != spawn) co_return;
        if (age >= lifeSeconds) break;
        age += ZepTimer::Instance()->DeltaTime();
        co_await engine::NextFrame{};
    }
    ZepObjectPool::Instance().ReleaseBulletObject(bullet->gameObject(), false);
}

}  // namespace

ZepShotCtrl* ZepBaseShot::ShotCtrl() {
    // A failed search is not remembered, so a controller added to a parent later is still found.
    if (!ShotCtrl_) ShotCtrl_ = GetComponentInParent<ZepShotCtrl>();
    return ShotCtrl_.get();
}

ZepUtil::AXIS ZepBaseShot::Axis() {
    const ZepShotCtrl* controller = ShotCtrl();
    return controller ? controller->AxisMove : ZepUtil::AXIS::X_AND_Y;
}

bool ZepBaseShot::BeginShot(bool settingsOk, std::string_view warning) {
    // Tested before the flag, so bad settings log their warning even while the shot is running,
    // and they leave Shooting as it was.
    if (!settingsOk) {
        engine::Debug::LogWarning(warning);
        return false;
    }
    if (Shooting) return false;
    Shooting = true;
    return true;
}

float ZepBaseShot::FanAngle(int way, int wayNum, float centerAngle, float betweenAngle) {
    // With a centre of 180 and a step of 10, a fan of 4 starts from 175 and a fan of 5 from 180
    // itself.
    const float base = wayNum % 2 == 0 ? centerAngle - betweenAngle / 2.0f : centerAngle;
    return ZepUtil::GetShiftedAngle(way, base, betweenAngle);
}

void ZepBaseShot::PlayAnimation() {
    if (engine::Animator* animator = anim.get()) animator->SetTrigger("Shoot");
}

void ZepBaseShot::Awake() {
    if (!InitialPooling) return;
    std::vector<engine::GameObject*> made;
    for (int i = 0; i < BulletNum; ++i) {
        // Every bullet is taken before the first is despawned, so none goes back to the pool while
        // others are still being made.
        if (ZepBullet* bullet = GetBullet(engine::Vector3::zero(), engine::Quaternion::identity(), true)) {
            made.push_back(bullet->gameObject());
        }
    }
    for (engine::GameObject* bullet : made) SimplePool::Despawn(bullet);
}

// A routine cut off before FinishedShot would leave the flag set, and BeginShot would then refuse
// every later shot.
void ZepBaseShot::OnDisable() { Shooting = false; }

ZepBullet* ZepBaseShot::GetBullet(engine::Vector3 position, engine::Quaternion rotation, bool forceInstantiate) {
    if (!BulletPrefab) {
        engine::Debug::LogWarning("Cannot generate a bullet because BulletPrefab is not set.");
        return nullptr;
    }
    engine::GameObject* object =
        ZepObjectPool::Instance().GetBulletObject(BulletPrefab.get(), position, rotation, forceInstantiate);
    if (object == nullptr) return nullptr;
    ZepBullet* bullet = object->GetComponent<ZepBullet>();
    if (bullet == nullptr) bullet = object->AddComponent<ZepBullet>();
    // A pooled bullet may still wear the sprite another shot gave it, so the look is settled on
    // each take: either this shot's sprite or, in the other branch, the bullet's own.
    if (ChangeBulletSprite) {
        BaseBullet* look = bullet->baseBullet();
        engine::SpriteRenderer* renderer = look ? look->MySr() : nullptr;
        if (look && renderer && renderer->sprite() != BulletSprite.get()) look->SetSprite(BulletSprite.get());
    } else {
        bullet->ResetSprite();
    }
    return bullet;
}

void ZepBaseShot::ShotBullet(ZepBullet* bullet, float speed, float angle, bool homing, engine::Transform* homingTarget,
                             float homingAngleSpeed, bool wave, float waveSpeed, float waveRangeSize) {
    if (bullet == nullptr) return;
    // The mover ignores this call while an earlier flight runs; switching the bullet off ends that
    // flight.
    bullet->Shot(speed, angle, AccelerationSpeed, AccelerationTurn, homing, homingTarget, homingAngleSpeed, wave,
                 waveSpeed, waveRangeSize, UsePauseAndResume, PauseTime, ResumeTime, Axis());
}

void ZepBaseShot::AutoReleaseBulletObject(engine::GameObject* bulletObject) {
    // A negative time turns the release off, while 0 does not.
    if (!UseAutoRelease || AutoReleaseTime < 0.0f || bulletObject == nullptr) return;
    ZepBullet* bullet = bulletObject->GetComponent<ZepBullet>();
    if (bullet == nullptr) return;
    // The serial is taken now, while the bullet is in the life that the countdown belongs to. The
    // routine runs on the shared runner, so stopping this shot's own routines does not cancel it.
    ZepRoutineRunner::Instance()->StartIE(ReleaseAfter(bullet, bullet->spawnSerial(), AutoReleaseTime));
}

bool ZepBaseShot::Launch(float speed, float angle, bool homing, engine::Transform* homingTarget,
                         float homingAngleSpeed, bool wave, float waveSpeed, float waveRangeSize) {
    // The place is read for each bullet, so a stream follows a shot that moves between bullets.
    ZepBullet* bullet = GetBullet(transform()->position(), transform()->rotation(), false);
    if (bullet == nullptr) return false;
    ShotBullet(bullet, speed, angle, homing, homingTarget, homingAngleSpeed, wave, waveSpeed, waveRangeSize);
    AutoReleaseBulletObject(bullet->gameObject());
    return true;
}

void ZepBaseShot::FinishedShot() {
    // Sent before the flag is cleared, so a handler that runs within this call still sees the shot
    // as shooting.
    if (engine::GameObject* receiver = CallbackReceiver.get(); receiver && !CallbackMethod.empty()) {
        receiver->SendMessage(CallbackMethod);
    }
    Shooting = false;
}

void ZepBaseShot::VisitFields(engine::FieldVisitor& v) {
    ZepBehaviour::VisitFields(v);
    v("_BulletPrefab", BulletPrefab);
    v("_ChangeBulletSprite", ChangeBulletSprite);
    v("_BulletSprite", BulletSprite);
    v("_BulletNum", BulletNum);
    v("_BulletDelay", BulletDelay);
    v("_BulletSpeed", BulletSpeed);
    v("_AccelerationSpeed", AccelerationSpeed);
    v("_AccelerationTurn", AccelerationTurn);
    v("_UsePauseAndResume", UsePauseAndResume);
    v("_PauseTime", PauseTime);
    v("_ResumeTime", ResumeTime);
    v("_InitialPooling", InitialPooling);
    v("_UseAutoRelease", UseAutoRelease);
    v("_AutoReleaseTime", AutoReleaseTime);
    v("_CallbackReceiver", CallbackReceiver);
    v("_CallbackMethod", CallbackMethod);
    v("canPlaySound", canPlaySound);
    v("anim", anim);
    v("_ShotCtrl", ShotCtrl_);
    v("_Shooting", Shooting);
}

engine::Transform* ZepTargetFinder::Find() {
    // With this flag on, a missing player gives no target at all; the set target and the tag are
    // not tried.
    if (TargetIsPlayerContain) {
        PlayerContainer* player = PlayerContainer::Instance.get();
        return player ? player->transform() : nullptr;
    }
    // The tag is searched only while no target is held, so a found one is kept until its reference
    // empties.
    if (!TargetTransform && SetTargetFromTag) TargetTransform = ZepUtil::GetTransformFromTagName(TargetTagName);
    return TargetTransform.get();
}

void ZepTargetFinder::VisitFields(engine::FieldVisitor& v, bool withPlayerRoot) {
    v("_SetTargetFromTag", SetTargetFromTag);
    v("_TargetTagName", TargetTagName);
    v("_TargetTransform", TargetTransform);
    if (withPlayerRoot) v("_TargetIsPlayerContain", TargetIsPlayerContain);
}

/*
 * Carries an enemy bullet through one pooled life. Enabling it resets the timer and the counted
 * flag, a shot gives it a direction through Ini, and each frame counts down before it moves. A
 * shield, a damaged target, the timer or leaving the view all end in OnDeath, which hands the
 * object back to the pool.
 */
#include "combat/base_bullet.h"

#include <cmath>

#include "combat/battle_watch.h"
#include "combat/bullet_container.h"
#include "combat/zep_object_pool.h"
#include "core/kivo.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "engine/time/time.h"

engine::SpriteRenderer* BaseBullet::MySr() {
    if (!_sr) _sr = GetComponent<engine::SpriteRenderer>();
    return _sr.get();
}

// Once a sprite is stored, later SetSprite calls do not alter it, so ResetSprite can still bring
// back the template's look.
const engine::SpritePtr& BaseBullet::DefaultSprite() {
    if (!_defaultSprite) {
        if (engine::SpriteRenderer* sr = MySr()) _defaultSprite = sr->sprite();
    }
    return _defaultSprite;
}

void BaseBullet::Awake() {
    if (engine::SpriteRenderer* sr = MySr()) _defaultSprite = sr->sprite();
}

void BaseBullet::OnEnable() {
    _flown = false;
    if (AutoKillOnTime) tempCount = AutoKillTime;
    targetRotation = transform()->rotation();
    if (PlaySoundOnStart && auOnStart) {
        if (MusicManager* music = MusicManager::Instance()) music->PlayOneShot(auOnStart.ptr(), MusicManager::SourceAudio::Effect);
    }
    if (ActiveAllChildOnEnable) {
        for (const engine::Ref<engine::Transform>& child : tran2Ac) {
            if (child) child->gameObject()->SetActive(true);
        }
    }
}

void BaseBullet::Update() {
    // Counted on the first frame and not on enabling, so a bullet that is returned before its
    // first Update is left out.
    if (!_flown) {
        _flown = true;
        ++BattleWatch::enemyBullets;
    }
    if (AutoKillOnTime && Kivo::ManualCoutdown(tempCount, 0.0f) == 1) {
        OnDeath();
        // The bullet has just been released, so it must not be moved any more.
        return;
    }
    // The length of `Direction` scales the speed: a vector of length 2 flies twice as fast.
    if (AutoMove) transform()->SetPosition(transform()->position() + Direction * (Speed * engine::Time::deltaTime()));
}

void BaseBullet::OnBecameInvisible() {
    if (KillWhenOut) OnDeath();
}

void BaseBullet::OnTriggerEnter2D(engine::Collider2D* coll) {
    // The layer number picks one bit of the mask: layer 9 passes with mask 512, since 512 >> 9 is
    // 1.
    if (coll == nullptr || ((bulletEffectLayers >> coll->gameObject()->layer()) & 1) == 0) return;
    // Tested before the health lookup, so a shield that also has health takes no damage.
    if (coll->CompareTag(ValueManager::TagManager::TAG_SHIELD)) {
        OnDeath();
        return;
    }
    if (IHeath* target = coll->GetComponent<IHeath>()) {
        target->TakeDamage(Dam, false);
        OnDeath();
    }
}

void BaseBullet::Ini(engine::Vector3 direct, engine::Transform* target) {
    Direction = direct;
    if (target) LookAt(target->position(), 0.0f);
}

void BaseBullet::LookAt(engine::Vector3 targetPos, float) {
    dir = targetPos - transform()->position();
    // Radians become degrees, and 90 is taken off so that zero means facing up: a target straight
    // above gives 0, one to the right gives -90.
    angle = std::atan2(dir.y, dir.x) * 57.29578f - 90.0f;
    targetRotation = engine::Quaternion::Euler(0.0f, 0.0f, angle);
}

void BaseBullet::OnDeath() {
    if (KillEffect) {
        engine::GameObject* effect =
            SimplePool::Spawn(KillEffect.get(), transform()->position(), engine::Quaternion::identity());
        // The effect hangs on the bullet container and not on the bullet, so it stays when the
        // bullet is released.
        if (effect) effect->transform()->SetParent(BulletContainer::InstanceTransformOrNone());
    }
    ZepObjectPool::Instance().ReleaseBulletObject(gameObject(), false);
}

void BaseBullet::SetSprite(engine::SpritePtr sprite) {
    engine::SpriteRenderer* sr = MySr();
    if (spriteChangable && sr) sr->SetSprite(std::move(sprite));
}

void BaseBullet::ResetSprite() {
    if (engine::SpriteRenderer* sr = MySr()) sr->SetSprite(DefaultSprite());
}

void BaseBullet::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("spriteChangable", spriteChangable);
    v("AutoKillOnTime", AutoKillOnTime);
    v("AutoKillTime", AutoKillTime);
    v("KillWhenOut", KillWhenOut);
    v("KillEffect", KillEffect);
    v("bulletEffectLayers", bulletEffectLayers);
    v("Dam", Dam);
    v("AutoMove", AutoMove);
    v("Speed", Speed);
    v("PlaySoundOnStart", PlaySoundOnStart);
    v("auOnStart", auOnStart);
    v("ActiveAllChildOnEnable", ActiveAllChildOnEnable);
    v("tran2Ac", tran2Ac);
}

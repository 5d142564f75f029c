/*
 * Runs a character's hit points, damage views, frame animation, shots and death. Start copies the
 * content values into working state, which Update and TakeDamage then change. Shoot checks whether
 * firing is allowed and either spawns a pooled bullet through DoShoot or hands over to the shot
 * controller. Damage that uses up the hit points leads to OnDeath, which returns the object to the
 * pool.
 */
#include "battle/character.h"

#include "battle/containers.h"
#include "core/kivo.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"

engine::Transform* BaseCharacter::shootPoint() {
    if (!_shootPoint) _shootPoint = transform();
    return _shootPoint.get();
}

void BaseCharacter::Start() {
    shootPoint();
    currentHP = HP;
    myRenderer = GetComponent<engine::SpriteRenderer>();
    if (useSimpleAnimation) {
        aniIndex = 0;
        if (myRenderer && !spriteAnimations.empty()) myRenderer->SetSprite(spriteAnimations[0].get());
        aniCountTemp = animationTimeStep;
    }
    // TakeDamage erases stages as they are passed, so it works on this copy and viewData keeps the
    // full list.
    viewDataTemp = viewData;
    if (!viewDataTemp.empty()) {
        // Hides every stage first, so that only the front one shows whatever state content left
        // the views in.
        for (const ViewData& stage : viewDataTemp) {
            if (stage.view) stage.view->SetActive(false);
        }
        currentViewData = viewDataTemp.front();
        if (currentViewData.view) currentViewData.view->SetActive(true);
    }
}

void BaseCharacter::Update() {
    // A result of 1 is taken as the end of the step, and the count is then set again for the next
    // frame.
    if (useSimpleAnimation && Kivo::ManualCoutdown(aniCountTemp, 0.0f) == 1) {
        PlaySimpleAnimation();
        aniCountTemp = animationTimeStep;
    }
}

void BaseCharacter::PlaySimpleAnimation() {
    ++aniIndex;
    // Wraps to the first frame after the last; with an empty list the index stays at 0.
    if (aniIndex < 0 || aniIndex >= static_cast<int>(spriteAnimations.size())) aniIndex = 0;
    if (myRenderer && !spriteAnimations.empty()) myRenderer->SetSprite(spriteAnimations[aniIndex].get());
}

void BaseCharacter::Shoot() {
    if (!canShoot || currentHP < 0.0f) return;
    if (Sound_shoot) PlaySound(Sound_shoot);
    if (myShotType == ShotType::ManualShot) {
        DoShoot();
    } else if (_zepShotCrl) {
        _zepShotCrl->ShotAll();
    }
}

void BaseCharacter::Shoot(engine::Transform* target) {
    if (!canShoot || !gameObject()->activeInHierarchy() || currentHP < 0.0f) return;
    if (Sound_shoot) PlaySound(Sound_shoot);
    if (myShotType == ShotType::ManualShot) {
        // The target matters only for a manual shot; ShotAll is given none.
        DoShoot(target);
    } else if (_zepShotCrl) {
        _zepShotCrl->ShotAll();
    }
}

void BaseCharacter::DoShoot() {
    engine::GameObject* prefab = ObjectOf(bulletPrefab.get());
    if (prefab == nullptr) return;
    ++_totalBulletCount;
    const engine::Vector3 from = shootPoint()->position();
    engine::GameObject* bullet = SimplePool::Spawn(prefab, from, engine::Quaternion::identity());
    if (auto* shot = bullet ? bullet->GetComponent<IBulletShot>() : nullptr) {
        // Fires outward from the character's centre through the shoot point: a point straight
        // above the centre gives a direction of straight up.
        shot->Ini((from - transform()->position()).normalized(), nullptr);
    }
}

void BaseCharacter::DoShoot(engine::Transform* target) {
    engine::GameObject* prefab = ObjectOf(bulletPrefab.get());
    if (prefab == nullptr || target == nullptr) return;
    const engine::Vector3 from = shootPoint()->position();
    engine::GameObject* bullet = SimplePool::Spawn(prefab, from, engine::Quaternion::identity());
    if (auto* shot = bullet ? bullet->GetComponent<IBulletShot>() : nullptr) {
        shot->Ini((target->position() - from).normalized(), target);
    }
}

void BaseCharacter::TakeDamage(float dame, bool directDam) {
    if (!gameObject()->activeInHierarchy()) return;
    // Direct damage gets through even when canTakeDamage is false.
    if (!directDam && !canTakeDamage) return;
    currentHP -= dame;
    // One hit moves on by at most one stage. With 10 hit points and a first hpchange of 5, a hit
    // of 6 leaves 4, so the first view is hidden and the second shown.
    if (!viewDataTemp.empty() && currentHP <= currentViewData.hpchange) {
        if (currentViewData.view) currentViewData.view->SetActive(false);
        // The last stage is never erased, which keeps front() valid below and leaves a view up
        // until death.
        if (viewDataTemp.size() > 1) viewDataTemp.erase(viewDataTemp.begin());
        currentViewData = viewDataTemp.front();
        if (currentViewData.view) currentViewData.view->SetActive(true);
    }
    if (currentHP <= 0.0f) OnDeath();
}

void BaseCharacter::OnDeath() {
    if (DeadEffect) {
        engine::GameObject* effect = SimplePool::Spawn(DeadEffect.get(), transform()->position(),
                                                       engine::Quaternion::identity());
        if (effect && EffectContainer::Instance) effect->transform()->SetParent(EffectContainer::Instance->transform());
    }
    if (Sound_OnDead) PlaySound(Sound_OnDead);
    // Comes last, since the effect above still needs this object's position before it goes back to
    // the pool.
    SimplePool::Despawn(gameObject());
}

void BaseCharacter::PlaySound(engine::AudioClipPtr au) {
    // Without a music manager the sound is simply dropped.
    if (MusicManager* music = MusicManager::Instance()) music->PlayOneShot(std::move(au), MusicManager::SourceAudio::Effect);
}

// currentHP and viewDataTemp are not visited because Start derives them from HP and viewData.
void BaseCharacter::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("Sound_OnDead", Sound_OnDead);
    v("Sound_shoot", Sound_shoot);
    v("DeadEffect", DeadEffect);
    v("canShoot", canShoot);
    v("canTakeDamage", canTakeDamage);
    v("score", score);
    v("HP", HP);
    v("ID", ID);
    v("useSimpleAnimation", useSimpleAnimation);
    v("spriteAnimations", spriteAnimations);
    v("animationTimeStep", animationTimeStep);
    v("viewData", viewData);
    v("myShotType", myShotType);
    v("totalBullet", totalBullet);
    v("bulletPrefab", bulletPrefab);
    v("_shootPoint", _shootPoint);
    v("_zepShotCrl", _zepShotCrl);
}

/*
 * Spawns a ring of pooled projectiles at the caller's position and plays one sound for the whole
 * burst. DoAction takes its settings from the fields that VisitFields exposes, while the running
 * angle and sprite index are left out of that list and live on between calls. A null caller or an
 * unset prefab ends the call before anything happens, the sound included.
 */
#include "combat/emit_circle_bullet_action.h"

#include "combat/bullet_container.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"

void EmitCircleBulletAction::DoAction(engine::GameObject* caller) {
    if (caller == nullptr || !projectilePrefab) return;
    const engine::Vector3 at = caller->transform()->position();
    for (int i = 0; i < bulletAmount; ++i) {
        engine::GameObject* copy = SimplePool::Spawn(projectilePrefab.get(), at, engine::Quaternion::identity());
        // A failed spawn leaves a gap in the ring and advances neither angle nor sprite.
        if (copy == nullptr) continue;
        _projectile = copy;
        auto* projectile = copy->GetComponent<BaseProjectileBehaviour>();
        if (projectile) {
            projectile->SetMovement(movement);
            projectile->SetDamageType(damageType);
            projectile->SetActionType(actionType);
            projectile->SetDamage(damage);
            projectile->lifeTime = lifeTime;
            projectile->ClearSprite();
        }
        // With 10 bullets and offsetAngle at 0, the turns are 0, 36.75, 73.5 and so on to 330.75,
        // because offsetAngle also grows inside the loop; the next burst starts at 7.5.
        const float turn = offsetAngle + 360.0f / static_cast<float>(bulletAmount) * static_cast<float>(i);
        copy->transform()->SetRotation(engine::Quaternion::Euler(0.0f, 0.0f, turn));
        if (projectile && !defaultBulletSprites.empty()) {
            projectile->SetSprite(defaultBulletSprites[spriteIndex].get());
            spriteIndex = (spriteIndex + 1) % static_cast<int>(defaultBulletSprites.size());
        }
        if (projectile) projectile->SetKillEffect(defaultKillEffect);
        offsetAngle += 0.75f;
        if (engine::Transform* parent = BulletContainer::InstanceTransformOrNone()) copy->transform()->SetParent(parent);
    }
    if (shotsound) {
        if (MusicManager* music = MusicManager::Instance()) music->PlaySingleOnShotSource(shotsound.ptr());
    }
}

void EmitCircleBulletAction::VisitFields(engine::FieldVisitor& v) {
    v("projectilePrefab", projectilePrefab);
    v("bulletAmount", bulletAmount);
    v("movement", movement);
    v("damageType", damageType);
    v("actionType", actionType);
    v("damage", damage);
    v("lifeTime", lifeTime);
    v("shotsound", shotsound);
    v("defaultBulletSprites", defaultBulletSprites);
    v("defaultKillEffect", defaultKillEffect);
}

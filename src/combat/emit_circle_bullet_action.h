#pragma once
// The ring burst: a dying player projectile bursts into a ring of projectiles, each set up
// with the action's movement, damage, action, life time, sprite and kill effect. One action
// object is shared by every projectile of its weapon, so the ring's running angle and sprite
// turn carry over from burst to burst.
#include <memory>
#include <vector>

#include "battle/character.h"
#include "battle/damage.h"
#include "combat/action.h"
#include "combat/movement.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

// What the burst sets on each ring projectile; the player's projectile behaviour implements it.
class IBurstProjectile {
public:
    virtual ~IBurstProjectile() = default;
    virtual void SetMovement(std::shared_ptr<IMovement> movement) = 0;
    virtual void SetDamageType(std::shared_ptr<IDamage> damageType) = 0;
    virtual void SetActionType(std::shared_ptr<IAction> actionType) = 0;
    virtual void SetDamage(float damage) = 0;
    virtual void SetLifeTime(float seconds) = 0;
    // None clears the sprite.
    virtual void SetSprite(engine::SpritePtr sprite) = 0;
    virtual void SetKillEffect(engine::GameObject* effectTemplate) = 0;
};

class EmitCircleBulletAction : public IAction {
    ENGINE_STRATEGY(EmitCircleBulletAction, IAction)
public:
    // A template whose object carries an IBurstProjectile ({"template": path} in content).
    engine::Ref<engine::GameObject> projectilePrefab;
    int bulletAmount = 10;
    std::shared_ptr<IMovement> movement;
    std::shared_ptr<IDamage> damageType;
    std::shared_ptr<IAction> actionType;
    float damage = 0.0f;
    float lifeTime = 1.0f;  // seconds
    engine::AudioClipRef shotsound;
    std::vector<engine::SpriteRef> defaultBulletSprites;
    engine::Ref<engine::GameObject> defaultKillEffect;
    engine::Ref<engine::GameObject> _projectile;
    // Degrees; grows by 0.75 per projectile and is never reset.
    float offsetAngle = 0.0f;
    int spriteIndex = 0;

    void DoAction(engine::GameObject* caller) override;

    void VisitFields(engine::FieldVisitor& v) override;
};

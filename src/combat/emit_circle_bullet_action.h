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
#include "combat/projectiles.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

class EmitCircleBulletAction : public IAction {
    ENGINE_STRATEGY(EmitCircleBulletAction, IAction)
public:
    // A template whose object carries a BaseProjectileBehaviour ({"template": path} in content).
    engine::Ref<engine::GameObject> projectilePrefab;
    int bulletAmount = 10;
    std::shared_ptr<IMovement> movement;
    std::shared_ptr<IDamage> damageType;
    std::shared_ptr<IAction> actionType;
    float damage = 0.0f;
    float lifeTime = 1.0f;  // seconds
    engine::AudioClipRef shotsound;
    std::vector<engine::SpriteRef> defaultBulletSprites;
    engine::AssetRef<engine::ParticleSystem> defaultKillEffect;
    engine::Ref<engine::GameObject> _projectile;
    // Degrees; grows by 0.75 per projectile and is never reset.
    float offsetAngle = 0.0f;
    int spriteIndex = 0;

    void DoAction(engine::GameObject* caller) override;

    void VisitFields(engine::FieldVisitor& v) override;
};

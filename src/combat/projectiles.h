#pragma once
// The player's pooled projectiles. A projectile does not decide how it flies or whom it hurts:
// its weapon hands it a movement, a damage strategy and an optional death action at every
// spawn (objects shared with every projectile of that weapon). Values a weapon writes
// (kill effect, sprite, piercing) stay on the pooled copy until the next weapon writes them.
#include <memory>

#include "battle/character.h"
#include "combat/action.h"
#include "combat/movement.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

class BaseProjectileBehaviour : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BaseProjectileBehaviour, engine::Behaviour)
public:
    int effectLayers = 0;                          // layers whose objects it hits
    engine::Ref<engine::Transform> effectPos;      // where the kill effect goes, when set
    engine::Ref<engine::SpriteRenderer> renderer;
    engine::Ref<engine::BoxCollider2D> boxCollider;
    engine::AssetRef<engine::ParticleSystem> killEffect;  // none: the one it was built with
    engine::Ref<engine::TrailRenderer> trail;
    // > 0: detonates that many seconds after launch; < 0: flies until it leaves the screen;
    // 0: lives until it hits.
    float lifeTime = -1.0f;
    bool isPiercing = false;
    float timerSinceLaunch = 0.0f;

    float Damage() const { return _damage; }
    void SetDamage(float damage) { _damage = damage; }
    const engine::SpritePtr& sprite() const;
    // None shows the sprite the projectile was built with.
    void SetSprite(engine::SpritePtr sprite);
    // No sprite at all, as a ring burst leaves a projectile it has no sprites for.
    void ClearSprite();
    void SetMovement(std::shared_ptr<IMovement> movement) { _movementType = std::move(movement); }
    const std::shared_ptr<IMovement>& GetMovement() const { return _movementType; }
    void SetDamageType(std::shared_ptr<IDamage> damage) { _damageType = std::move(damage); }
    void SetActionType(std::shared_ptr<IAction> action) { _actionType = std::move(action); }
    // The hit box becomes its built size times `size`, so sizes never compound over reuse.
    void SetBoxSize(float size);
    void SetKillEffect(engine::AssetRef<engine::ParticleSystem> effect) { killEffect = std::move(effect); }

    // Seen by a camera. A projectile not yet drawn since it was switched on counts as seen (one
    // switched on during a physics step is updated before any drawing): so does one until the
    // frame after the one it was switched on in.
    virtual bool CheckRenderVisible() const;
    // Kill effect, death action, then back to the pool unless piercing.
    virtual void OnDeath();
    virtual void SpawnKillEffect(engine::Vector3 position);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    // The kill effect to use: the written one, else the built one.
    engine::ParticleSystem* CurrentKillEffect() const;

    std::shared_ptr<IMovement> _movementType;
    std::shared_ptr<IDamage> _damageType;
    std::shared_ptr<IAction> _actionType;
    engine::SpritePtr _defaultSprite;
    engine::AssetRef<engine::ParticleSystem> _defaultKillEffect;
    engine::Vector2 _defaultBoxSize;

private:
    float _damage = 0.0f;
    int enabledFrame_ = -1;
};

// A projectile whose kill effect also plays its explosion on the shot source.
class MissileBehaviour : public BaseProjectileBehaviour {
    ENGINE_BEHAVIOUR(MissileBehaviour, BaseProjectileBehaviour)
public:
    engine::AudioClipRef explosionSound;

    void SpawnKillEffect(engine::Vector3 position) override;
    void VisitFields(engine::FieldVisitor& v) override {
        BaseProjectileBehaviour::VisitFields(v);
        v("explosionSound", explosionSound);
    }
};

// A bomb: its effect (its own, no fall-back) is sized by the last Resize, and its explosion
// sounds on the effect source even without an effect.
class ExplosiveBombBehaviour : public BaseProjectileBehaviour, public IResize {
    ENGINE_BEHAVIOUR(ExplosiveBombBehaviour, BaseProjectileBehaviour)
public:
    static constexpr float kEffectStartSize = 5.0f;  // times _modifySize

    engine::AudioClipRef explosionSound;
    float _modifySize = 1.0f;

    void SpawnKillEffect(engine::Vector3 position) override;
    void Resize(float size) override { _modifySize = size; }
    void VisitFields(engine::FieldVisitor& v) override {
        BaseProjectileBehaviour::VisitFields(v);
        v("explosionSound", explosionSound);
        v("_modifySize", _modifySize);
    }
};

// Hands the copy of an effect template from its pool to the scene's effect container, at
// `position`; null when there is no template.
engine::ParticleSystem* SpawnEffect(engine::ParticleSystem* prefab, engine::Vector3 position);

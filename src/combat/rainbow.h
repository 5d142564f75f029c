#pragma once
// The rainbow wave: a pooled object of several segments that grows from nothing to MaxSize
// along its curves. Each segment hits once and vanishes; the wave dies with its last one.
#include <functional>
#include <memory>
#include <vector>

#include "battle/character.h"
#include "combat/action.h"
#include "combat/movement.h"
#include "engine/object/object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

class RainbowPart;

class RainbowBehaviour : public engine::Behaviour {
    ENGINE_BEHAVIOUR(RainbowBehaviour, engine::Behaviour)
public:
    static constexpr float kStartScale = 0.01f;
    static inline const engine::Vector3 kParkedAt{0.0f, -20.0f, 0.0f};  // where a dead wave goes

    int effectLayers = 0;
    engine::AssetRef<engine::ParticleSystem> killEffect;  // may be none
    std::vector<engine::Ref<RainbowPart>> parts;
    engine::AnimationCurve animCurve;   // scale over normalised time, held after its end
    engine::AnimationCurve alphaCurve;  // opacity over normalised time
    float animTime = 0.4f;              // seconds that map to the curves' end
    float lifeTime = 0.0f;
    float _currentScale = 1.0f;
    float _currentTranparent = 1.0f;
    float timerSinceLaunch = 0.0f;

    float Damage() const { return _damage; }
    void SetDamage(float damage) { _damage = damage; }
    float MaxSize() const { return _maxSize; }
    void SetMaxSize(float size) { _maxSize = size; }
    void SetMovement(std::shared_ptr<IMovement> movement) { _movementType = std::move(movement); }
    const std::shared_ptr<IMovement>& GetMovement() const { return _movementType; }
    void SetDamageType(std::shared_ptr<IDamage> damage) { _damageType = std::move(damage); }
    void SetActionType(std::shared_ptr<IAction> action) { _actionType = std::move(action); }
    void SetKillEffect(engine::AssetRef<engine::ParticleSystem> effect) { killEffect = std::move(effect); }
    void SetTranparent(float alpha);
    // A segment touched `collider`: on the wave's layers it deals damage and vanishes.
    void TriggerPartAction(engine::Collider2D* collider, RainbowPart* part);

    // At least one segment is seen by a camera.
    virtual bool CheckRenderVisible() const;
    virtual void OnDeath();
    virtual void SpawnKillEffect(engine::Vector3 position);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    std::shared_ptr<IMovement> _movementType;
    std::shared_ptr<IDamage> _damageType;
    std::shared_ptr<IAction> _actionType;
    float _damage = 0.0f;
    float _maxSize = 1.0f;
};

// One segment of a wave: its own trigger and sprite.
class RainbowPart : public engine::Behaviour {
    ENGINE_BEHAVIOUR(RainbowPart, engine::Behaviour)
public:
    std::function<void(engine::Collider2D*, RainbowPart*)> TriggerAction;  // set by the wave
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

    void ResetPart() { gameObject()->SetActive(true); }
    bool IsVisible() const { return spriteRenderer && spriteRenderer->isVisible(); }
    // Opacity with the colour kept.
    void SetTranparent(float alpha);

    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("spriteRenderer", spriteRenderer);
    }
};

#pragma once
// An enemy bullet: the own bullet of a character's shot and every bullet of the pattern
// engine. It keeps the template's sprite, hurts what it hits on its hit layers (a shield
// stops it unhurt), times out, dies off screen and returns through the pattern engine's pool.
#include <vector>

#include "battle/combat_seam.h"
#include "battle/character.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

class BaseBullet : public engine::Behaviour, public IBulletShot {
    ENGINE_BEHAVIOUR(BaseBullet, engine::Behaviour)
    // What every frame's Update reads comes first, in the line the update pass fetches ahead.
private:
    bool _flown = false;  // counted in BattleWatch this life
public:
    bool AutoKillOnTime = false;
    bool AutoMove = false;
    float Speed = 1.0f;  // units per second
    float tempCount = 0.0f;  // seconds left
    bool spriteChangable = false;
    float AutoKillTime = 3.0f;  // seconds
    bool KillWhenOut = true;
    engine::AssetRef<engine::GameObject> KillEffect;
    int bulletEffectLayers = 0;  // layer mask
    float Dam = 10.0f;
    bool PlaySoundOnStart = false;
    engine::AudioClipRef auOnStart;
    bool ActiveAllChildOnEnable = false;
    std::vector<engine::Ref<engine::Transform>> tran2Ac;
    engine::Vector3 Direction;
    engine::Vector3 dir;
    float angle = 0.0f;
    engine::Quaternion targetRotation = engine::Quaternion::identity();

    // The template's sprite; taken from the renderer when empty.
    const engine::SpritePtr& DefaultSprite();
    engine::SpriteRenderer* MySr();

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnBecameInvisible() override;
    void OnTriggerEnter2D(engine::Collider2D* coll) override;

    // Sets the flight direction (unit length from a shot); with a target, only the aim
    // scratch fields are computed, the bullet does not turn.
    void Ini(engine::Vector3 direct, engine::Transform* target) override;
    // Spawns the kill effect and returns the bullet through the pattern engine's pool.
    virtual void OnDeath();
    // Only with spriteChangable and a renderer.
    void SetSprite(engine::SpritePtr sprite);
    void ResetSprite();
    void LookAt(engine::Vector3 targetPos, float time);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::SpritePtr _defaultSprite;
    engine::Ref<engine::SpriteRenderer> _sr;
};

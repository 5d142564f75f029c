#pragma once
// Damage rules: the damage-target interface, the damage strategies that weapons and blasts
// hold, and the link that passes hits on an extra collider to its owner.
#include <memory>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/physics/physics.h"

class BaseCharacter;

// Something that takes damage. `directDam` damage ignores the target's invulnerability.
class IHeath {
public:
    virtual ~IHeath() = default;
    virtual void TakeDamage(float dame, bool directDam) = 0;
};

// Decides whom a projectile's hit or a blast hurts. Weapons share one strategy object with
// all their copies and projectiles, so its fields are shared state.
class IDamage : public engine::Strategy {
public:
    virtual void Damage(engine::Transform* collider, float damage) = 0;
    virtual void DamageOnPosition(engine::Vector3 position, float damage) = 0;
};

class IResize {
public:
    virtual ~IResize() = default;
    virtual void Resize(float size) = 0;
};

class NoDamage : public IDamage {
    ENGINE_STRATEGY(NoDamage, IDamage)
    void Damage(engine::Transform* collider, float damage) override {}
    void DamageOnPosition(engine::Vector3 position, float damage) override {}
};

// Indirect damage to the body hit.
class OneTimeDamage : public IDamage {
    ENGINE_STRATEGY(OneTimeDamage, IDamage)
    void Damage(engine::Transform* collider, float damage) override;
    void DamageOnPosition(engine::Vector3 position, float damage) override {}
};

// A blast: direct damage to every body on `maskLayer` within the radius. A hit on a boss
// reaches ten times as far but is indirect, so an invulnerable boss takes nothing.
class AreaDamage : public IDamage, public IResize {
    ENGINE_STRATEGY(AreaDamage, IDamage)
    float radius = 0.0f;
    int maskLayer = 0;
    // The last query's colliders, in query order.
    std::vector<engine::Ref<engine::Collider2D>> _colliders;
    float _modifySize = 1.0f;

    void Damage(engine::Transform* collider, float damage) override;
    void DamageOnPosition(engine::Vector3 position, float damage) override;
    void DamageOnPositionBoss(engine::Vector3 position, float damage);
    void Resize(float size) override { _modifySize = size; }

    void VisitFields(engine::FieldVisitor& v) override {
        v("radius", radius);
        v("maskLayer", maskLayer);
    }

private:
    void Blast(engine::Vector3 position, float reach, float damage, bool directDam);
};

// An extra collider of a large enemy: its hits go to the owner.
class DamageLink : public engine::Behaviour, public IHeath {
    ENGINE_BEHAVIOUR(DamageLink, engine::Behaviour)
    engine::Ref<BaseCharacter> baseE;  // the enemy that takes the hits

    void TakeDamage(float dame, bool directDam) override;
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("baseE", baseE);
    }
};

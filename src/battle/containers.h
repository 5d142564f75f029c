#pragma once
// Scene parents of pooled battle objects: active pickups, effects, and the base of the
// background and boss containers. Between phases each returns its active children to the
// pool.
#include "battle/combat_seam.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"

class ContainerInterface : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ContainerInterface, engine::Behaviour)
public:
    // The child last killed by KillAll.
    engine::Ref<IKillable> heathTemp;

    virtual void ActiveOne(int index) {}
    virtual void ActiveAll(bool isActive);
    // Every direct child active in the hierarchy goes back to its pool (a child no pool made
    // is destroyed); inactive children stay.
    virtual void DespawnAll();
    // Every active direct child that can be killed at once is.
    virtual void KillAll();
};

class ItemContain : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ItemContain, engine::Behaviour)
    static inline engine::Ref<ItemContain> Instance;

    void Awake() override { Instance = this; }
    void DespawnAll();
};

class EffectContainer : public engine::Behaviour {
    ENGINE_BEHAVIOUR(EffectContainer, engine::Behaviour)
    static inline engine::Ref<EffectContainer> Instance;

    engine::AssetRef<engine::GameObject> EnemyDestroyEffectPrefab;
    engine::AssetRef<engine::GameObject> Boss_Die_effect;
    engine::AssetRef<engine::GameObject> Boss_Break_effect;
    engine::AssetRef<engine::GameObject> Ping_effect;

    // Becomes Instance and fills the effects' pools.
    void Awake() override;
    void DespawnAll();

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("EnemyDestroyEffectPrefab", EnemyDestroyEffectPrefab);
        v("Boss_Die_effect", Boss_Die_effect);
        v("Boss_Break_effect", Boss_Break_effect);
        v("Ping_effect", Ping_effect);
    }
};

// Returns every direct child of `parent` that is active in the hierarchy to its pool.
void DespawnActiveChildren(engine::Transform* parent);

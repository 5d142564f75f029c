#pragma once
// The parent of every bullet, player projectile, gadget and shot effect of the battle scene,
// which returns them all to their pools at the end of a level and when the loaded boss dies.
#include "battle/combat_seam.h"
#include "engine/object/object.h"

class BulletContainer : public engine::Behaviour, public IBulletContainer {
    ENGINE_BEHAVIOUR(BulletContainer, engine::Behaviour)
public:
    // The container last created; none when there is none.
    static inline engine::Ref<BulletContainer> Instance;
    // The transform of Instance, or none.
    static engine::Transform* InstanceTransformOrNone() {
        BulletContainer* container = Instance.get();
        return container ? container->transform() : nullptr;
    }

    void Awake() override;
    engine::Transform* InstanceTransform() override { return transform(); }
    // Logs the despawn and returns every switched-on direct child to its pool (in place, so
    // every child is reached); a bullet returned so makes no kill effect.
    void DespawnAll() override;
};

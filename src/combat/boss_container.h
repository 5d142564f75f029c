#pragma once
// The parent of the loaded boss.
#include "battle/containers.h"
#include "engine/object/object.h"

class BossContainer : public ContainerInterface {
    ENGINE_BEHAVIOUR(BossContainer, ContainerInterface)
public:
    static inline engine::Ref<BossContainer> Instance;

    void Awake() override {
        Instance = this;
        CombatServices::bossParent = transform();
    }
};

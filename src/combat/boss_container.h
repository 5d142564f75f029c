#pragma once
// The parent of the loaded boss, and the loaded boss's class as far as the battle's start-up
// names it.
#include "battle/containers.h"
#include "combat/base_enemy.h"
#include "engine/object/object.h"

class KelvarinBossController : public BaseEnemy {
    ENGINE_BEHAVIOUR(KelvarinBossController, BaseEnemy)
};

class BossContainer : public ContainerInterface {
    ENGINE_BEHAVIOUR(BossContainer, ContainerInterface)
public:
    static inline engine::Ref<BossContainer> Instance;

    void Awake() override {
        Instance = this;
        CombatServices::bossParent = transform();
    }
};

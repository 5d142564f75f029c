#pragma once
// The loaded boss: preloaded switched off under the boss container, started by its wave
// event's Init, then it runs its own action list.
#include "combat/base_enemy.h"
#include "engine/object/object.h"

class WaveEvent;

class KelvarinBossController : public BaseEnemy {
    ENGINE_BEHAVIOUR(KelvarinBossController, BaseEnemy)
public:
    // Called by its wave event just before the boss is shown: the event to end at its death
    // and the hit points, the event's own when `overrideInfor`.
    void Init(WaveEvent* callEvent, bool overrideInfor, float BossHP);

private:
    engine::Ref<WaveEvent> _myCallEvent;
};

#pragma once
// The parent of the loaded boss, with the boss warning and the parent of the waves the
// timeline boss drops; and the loaded boss's class as far as the battle's start-up names it.
#include "battle/containers.h"
#include "combat/base_enemy.h"
#include "combat/warning_panel.h"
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

class BossContainer : public ContainerInterface {
    ENGINE_BEHAVIOUR(BossContainer, ContainerInterface)
public:
    static inline engine::Ref<BossContainer> Instance;

    engine::Ref<WarningPanel> WarningObject;
    // Parent of the dropped wave containers: no children left means they are all gone.
    engine::Ref<engine::Transform> BossWaves;

    // Becomes the scene's boss container; the warning stays hidden until a boss calls it.
    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

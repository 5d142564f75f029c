#include "combat/boss_container.h"

#include "combat/wave_event.h"
#include "engine/base/base.h"

void KelvarinBossController::Init(WaveEvent* callEvent, bool overrideInfor, float BossHP) {
    _myCallEvent = callEvent;
    if (overrideInfor) {
        engine::Debug::Log("Boss init");
        HP = BossHP;
    }
    currentHP = HP;
}

void BossContainer::Awake() {
    Instance = this;
    CombatServices::bossParent = transform();
    if (WarningPanel* warning = WarningObject.get()) warning->gameObject()->SetActive(false);
}

void BossContainer::VisitFields(engine::FieldVisitor& v) {
    ContainerInterface::VisitFields(v);
    v("WarningObject", WarningObject);
    v("BossWaves", BossWaves);
}

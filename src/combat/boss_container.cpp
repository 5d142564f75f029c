/*
 * Publishes the container and its transform through static fields at Awake; the last one to wake
 * replaces earlier ones.
 */
#include "combat/boss_container.h"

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

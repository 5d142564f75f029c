/*
 * Publishes itself on waking as both the static Instance and the CombatServices bullet service,
 * replacing any earlier container.
 */
#include "combat/bullet_container.h"

#include "battle/containers.h"
#include "engine/base/base.h"

void BulletContainer::Awake() {
    Instance = this;
    CombatServices::bullets = this;
}

void BulletContainer::DespawnAll() {
    engine::Debug::Log("<color=yellow>despawn all bullet</color>");
    DespawnActiveChildren(transform());
}

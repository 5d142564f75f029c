/*
 * Makes the combat types known to the engine, sorted by kind into components, data assets and
 * strategies, in one call that has to run before content naming them is loaded.
 */
#include "combat/combat_classes.h"

#include "combat/enemies.h"
#include "combat/movement.h"
#include "combat/weapons.h"

void RegisterCombatClasses() {
    engine::RegisterComponent<BaseEnemy>();
    engine::RegisterComponent<KelvarinBossController>();
    engine::RegisterComponent<EnemiesContain>();
    engine::RegisterComponent<BulletContainer>();
    engine::RegisterComponent<BossContainer>();
    engine::RegisterComponent<WaveEvent>();
    engine::RegisterComponent<WaveSpawnManager>();
    engine::RegisterComponent<EnemyDragShipController>();
    engine::RegisterComponent<Rotate>();
    engine::RegisterComponent<Rotate1>();
    // Each kind has its own call, so a new class needs the one that matches how content uses it.
    engine::RegisterDataAsset<WeaponsInstance>();
    engine::RegisterDataAsset<WeaponDatabase>();
    engine::RegisterStrategy<IdleWeapon>();
    engine::RegisterStrategy<LinearMovement>();
    engine::RegisterStrategy<BendLinearMovement>();
    engine::RegisterStrategy<SenoidalMovement>();
    engine::RegisterStrategy<HeatSeekerMovement>();
    engine::RegisterStrategy<DelaySeekerMovement>();
}

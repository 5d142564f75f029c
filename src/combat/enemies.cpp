#include "combat/enemies.h"


void EnemiesContain::Awake() {
    Instance = this;
    CombatServices::enemies = this;
}

void EnemiesContain::DespawnAll() {
    if (EnemyActive) DespawnActiveChildren(EnemyActive.get());
    if (_enemyDisactive) DespawnActiveChildren(_enemyDisactive.get());
}

void BulletContainer::Awake() {
    Instance = this;
    CombatServices::bullets = this;
}

void BossContainer::Awake() {
    Instance = this;
    CombatServices::bossParent = transform();
}

void EnemyDragShipController::Init(int enemy, int ship, engine::Vector3 start, engine::Vector3 end,
                                   float time, bool overridePos, bool overrideTime) {
    enemyIndex = enemy;
    shipIndex = ship;
    startPos = start;
    endPos = end;
    timeMove = time;
    overrideMovePos = overridePos;
    overrideTimeMove = overrideTime;
}

/*
 * Sets up the enemy side of a battle. In Awake the three containers publish themselves or their
 * transform through a static Instance and CombatServices, and a later Awake replaces the earlier
 * entry. The remaining methods mostly store what a caller hands over: a drag ship's route, an
 * enemy's flight, a boss's event and hit points.
 */
#include "combat/enemies.h"

#include "combat/wave_event.h"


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

void BaseEnemy::MoveByPath(const PathData& pathData, float, EnemyMoveController* moveParent,
                           EnemyMoveController::EnemyMovePhase movePhase, bool, bool) {
    currentMovePhase = movePhase;
    if (moveParent) myMoveParent = moveParent;
    currentPathVector = pathData.pathArray;
}

void BaseEnemy::ChasePlayer(float, float, engine::tween::Ease) {}

void KelvarinBossController::Init(WaveEvent* callEvent, bool overrideInfor, float BossHP) {
    _myCallEvent = callEvent;
    if (overrideInfor) {
        engine::Debug::Log("Boss init");
        HP = BossHP;
    }
    // Runs on both paths: with overrideInfor false and BossHP 500, HP keeps its own value and
    // currentHP starts from that.
    currentHP = HP;
}

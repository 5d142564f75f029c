/*
 * Gathers the enemy groups among its transform's direct children, gives them one speed, and moves
 * its phase on when enough group reports for the current phase follow each other.
 */
#include "combat/enemy_move_wave_controller.h"

void EnemyMoveWaveController::Start() {
    enemies.clear();
    for (engine::Transform* child : transform()->children()) {
        if (EnemyMoveController* group = child->GetComponent<EnemyMoveController>()) {
            // Replaces the speed set on the group itself; SpawnEnemy later copies it to each
            // enemy.
            group->speedMove = speedMove;
            enemies.emplace_back(group);
        }
    }
    numEnemyOnWave = static_cast<int>(enemies.size());
    MoveStartPath();
}

void EnemyMoveWaveController::OnOneEnemyMoveDonePath(WavePhase phase, EnemyMoveController* group) {
    enemyTemp = group;
    // A report for another phase drops the count to 0. With three groups, the third StartPhase
    // report in a row leads to HousePhase.
    countTemp = phase == wavePhase ? countTemp + 1 : 0;
    if (countTemp == numEnemyOnWave) OnAllEnemyMoveDonePath(phase);
}

void EnemyMoveWaveController::OnAllEnemyMoveDonePath(WavePhase phase) {
    engine::Debug::Log("All Enemy Move Done");
    if (phase == WavePhase::StartPhase) {
        wavePhase = WavePhase::HousePhase;
    } else if (phase == WavePhase::HousePhase) {
        wavePhase = WavePhase::EndPhase;
    }
}

void EnemyMoveWaveController::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("wavePhase", wavePhase);
    v("speedMove", speedMove);
    v("StartPathCustom", StartPathCustom);
}

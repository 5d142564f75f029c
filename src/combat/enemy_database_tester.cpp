/*
 * Polls one key each frame and loads a random record, doing nothing without an enemy component or
 * any records.
 */
#include "combat/enemy_database_tester.h"

#include "engine/input/input.h"

void EnemyDatabaseTest::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::D)) ChangeData();
}

void EnemyDatabaseTest::ChangeData() {
    if (!_baseEnemy || _datas.empty()) return;
    const auto& drawn = _datas[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_datas.size())))];
    _baseEnemy->LoadData(drawn.held());
}

#pragma once
// A group for tests of what stands around groups (scripts, containers, formations): it holds
// a start path and an id, so it stays, and spawns nothing while a test runs.
#include "combat/enemy_move_controller.h"
#include "engine/object/object.h"

inline EnemyMoveController* IdleGroup(engine::GameObject* object) {
    object->SetActive(false);
    auto* group = object->AddComponent<EnemyMoveController>();
    group->startMoveNodesData.pathArray = PointList({{0, 0, 0}, {0, 1, 0}});
    group->startMoveNodesData.delay = 1000.0f;
    group->enemieIdsOnWave = {1};
    group->houseAssetPosition = {0};
    object->SetActive(true);
    return group;
}

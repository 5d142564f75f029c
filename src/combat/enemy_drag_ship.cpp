#include "combat/enemy_drag_ship.h"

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

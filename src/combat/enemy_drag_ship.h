#pragma once
// The captive-ship enemy. Where it flies is the scenery's part.
#include "battle/combat_seam.h"
#include "engine/object/object.h"

class EnemyDragShipController : public engine::Behaviour, public IEnemyDragShip {
    ENGINE_BEHAVIOUR(EnemyDragShipController, engine::Behaviour)
public:
    int enemyIndex = 0;
    int shipIndex = 0;
    engine::Vector3 startPos;
    engine::Vector3 endPos;
    float timeMove = 0.0f;
    bool overrideMovePos = false;
    bool overrideTimeMove = false;

    void Init(int enemyIndex, int shipIndex, engine::Vector3 startPos, engine::Vector3 endPos,
              float timeMove, bool overrideMovePos, bool overrideTimeMove) override;
};

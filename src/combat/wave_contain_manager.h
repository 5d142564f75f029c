#pragma once
// The group container of a wave, as far as its groups report to it: it counts the groups
// wiped out and raises the wave-clear message when every one of them was. The wave script's
// work grows it.
#include "engine/object/object.h"

class EnemyMoveController;

class WaveContainManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(WaveContainManager, engine::Behaviour)
public:
    int num_ChildCount = 0;
    int num_childCountTemp = 0;

    void Start() override;
    // A child group lost its last enemy to a kill.
    void OnChildClear(EnemyMoveController* group);
};

#pragma once
// A wave of enemy groups that fly at the same time (its children). It ends by destroying its
// own object once no group is left, and raises the wave-clear message when every group was
// wiped out. A timeline boss that dropped it points its groups at its drop point and hears
// when it is empty.
#include "engine/object/object.h"

class BossController;
class EnemyMoveController;

class WaveContainManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(WaveContainManager, engine::Behaviour)
public:
    int num_ChildCount = 0;      // groups at start
    int num_childCountTemp = 0;  // groups wiped out so far
    engine::Ref<BossController> _bossParent;
    engine::Ref<EnemyMoveController> _eMove;

    void Start() override;
    void Update() override;
    void SetBossParent(BossController* boss);
    // A child group was killed to the last enemy.
    void OnChildClear(EnemyMoveController* group);
};

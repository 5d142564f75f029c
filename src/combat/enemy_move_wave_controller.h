#pragma once
// A parent of enemy groups that gives its groups one common path speed before they start.
// Its phase bookkeeping counts reports that nothing sends, so its phase stays StartPhase.
#include <vector>

#include "combat/enemy_move_controller.h"
#include "combat/paths.h"
#include "engine/object/object.h"

class EnemyMoveWaveController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(EnemyMoveWaveController, engine::Behaviour)
public:
    enum class WavePhase : int { StartPhase = 0, HousePhase = 1, EndPhase = 2 };

    WavePhase wavePhase = WavePhase::StartPhase;
    float speedMove = 10.0f;  // units per second
    int numEnemyOnWave = 0;   // child groups
    std::vector<engine::Ref<EnemyMoveController>> enemies;
    MovePathCustom StartPathCustom;  // read by nothing
    engine::Ref<EnemyMoveController> enemyTemp;
    int countTemp = 0;

    // Runs before the child groups' own first-frame steps (parents are made first).
    void Start() override;
    void MoveStartPath() { wavePhase = WavePhase::StartPhase; }
    void OnOneEnemyMoveDonePath(WavePhase phase, EnemyMoveController* group);
    void OnAllEnemyMoveDonePath(WavePhase phase);

    void VisitFields(engine::FieldVisitor& v) override;
};

template <>
struct engine::EnumText<EnemyMoveWaveController::WavePhase> {
    using P = EnemyMoveWaveController::WavePhase;
    static constexpr engine::EnumEntry<P> entries[] = {
        {P::StartPhase, "StartPhase"}, {P::HousePhase, "HousePhase"}, {P::EndPhase, "EndPhase"}};
};

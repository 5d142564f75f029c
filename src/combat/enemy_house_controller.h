#pragma once
// The formation as far as its groups need it: the slot grid they fly into, the enemies
// handed over per slot, and the count of groups whose fly-in ended, which starts the dance
// (SetEndMove) once every group's has. The formations' work grows it.
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"

class BaseEnemy;

// The formation's parsed grid: the world position of each slot.
struct HouseInfor {
    std::vector<engine::Vector3> pos;
};

class EnemyHouseController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(EnemyHouseController, engine::Behaviour)
public:
    bool canTakeDamOnFlyIn = false;
    // The enemy of each slot.
    std::vector<engine::Ref<BaseEnemy>> enemies;
    int totalEnemyMove = 0;
    int enemyMoveCount = 0;

    // Every group sits in its slots: the dance and the fall-out begin (with the formations).
    virtual void SetEndMove() {}

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("canTakeDamOnFlyIn", canTakeDamOnFlyIn);
        v("totalEnemyMove", totalEnemyMove);
    }
};

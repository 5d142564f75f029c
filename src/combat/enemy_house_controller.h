#pragma once
// A formation: enemy groups (its children) fly into the slots of a grid, hold it, dance in
// place together once the last group is in, and break out along fly-out paths or by diving
// at the ship. It never destroys its own object: the group container on the same object ends
// the wave.
//
// The fields `MoveOnHouseRule` and `FallOutMode` share their names with their enumerations:
// outside a `X::` qualifier the type is `enum EnemyHouseController::MoveOnHouseRule`.
//
// The grid is a text asset. Blanks carry no meaning; "." ends a row and "," a cell, so
// "1,1,1.0,2,0." is three rows (the last one empty), with slots 0-2 in the first and slot 3
// in the middle of the second. A cell "0" or empty is a hole; any other cell is the next slot,
// its number the enemy id proposed for it. Cells are 0.75 apart across, cell 1 toward +x,
// each row centred on the map root's x by its own width; rows are 0.5 apart downwards,
// placed around the root's y by half the row count (a trailing "." centres them).
#include <memory>
#include <string>
#include <vector>

#include "combat/enemies.h"
#include "combat/enemy_move_controller.h"
#include "combat/paths.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"

// The parsed grid, shared with the formation's groups.
struct HouseInfor {
    std::vector<engine::Vector3> pos;  // world position of each slot
    std::vector<int> enemisInfor;      // proposed enemy id of each slot
    std::vector<bool> checker;         // the slot is used by a group (content tools only)
};

class EnemyHouseController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(EnemyHouseController, engine::Behaviour)
public:
    enum class MoveOnHouseRule : int {
        NOTMOVE = 0,
        STAYANDJUMP = 1,
        TWOPARTX = 2,
        TWOPARTY = 3,
        WAVEJUMP = 4,
        RANDOM = 5,
        SWITCH = 6,
        RANDOMSWITCH = 7,
        AROUND = 8,
        MOVEX = 9,
        MOVEXY = 10,
    };
    enum class FallOutMode : int { ByPath = 0, ChasePlayer = 1 };

    // The grid's origin; at start, when empty, the battle's map root.
    engine::Ref<engine::Transform> mapRoot;
    engine::AssetRef<engine::TextAsset> StandData;
    std::string data;  // the grid text without blanks
    float w = 0.0f;    // cells of the row being parsed
    float h = 0.0f;    // rows
    std::shared_ptr<HouseInfor> houseInfor = std::make_shared<HouseInfor>();
    bool houseVisible = true;
    bool pathVisible = true;
    enum MoveOnHouseRule MoveOnHouseRule = MoveOnHouseRule::STAYANDJUMP;
    float timeMove = 2.5f;  // seconds of a dance step
    engine::tween::Ease MoveOnHouseEase = engine::tween::Ease::Linear;
    engine::Vector3 MoveOn_StartOffset;
    engine::Vector3 MoveOn_EndOffset;
    // Read by the groups: their enemies can be hit while flying in.
    bool canTakeDamOnFlyIn = false;
    std::vector<engine::Ref<EnemyMoveController>> enemyMove;
    enum FallOutMode FallOutMode = FallOutMode::ByPath;
    std::vector<FlyoutInfor> flyOuts;
    engine::tween::Ease chaseEase = engine::tween::Ease::Linear;
    std::vector<ChaseInfor> flyOutsChase;
    // One entry per slot: the enemy that flies into it (written by the groups at spawn).
    std::vector<engine::Ref<BaseEnemy>> enemies;
    int enemyMoveCount = 0;  // groups that finished their fly-in
    int totalEnemyMove = 0;  // groups at start
    bool AutoFillData = true;
    std::vector<int> intTemp;
    std::vector<int> intTemp2;
    std::vector<engine::tween::Sequence> _selist;  // the dance sequences, killed with the formation
    int indexTemp = -1;

    void Start() override;
    void OnDestroy() override;
    // Parses the grid into a new shared record, sizes `enemies` and links the groups.
    void GetDataFromHouseFile();
    // The dance, then the fall-out; called when the last group finished its fly-in.
    virtual void SetEndMove();
    void OnAEnemyMoveEnd(int phase);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    // The slot holds the enemy that flew into it: alive, still in this slot of this formation.
    BaseEnemy* HeldEnemy(int slot) const;
    engine::Vector3 RootPosition() const;
    void Dance();
    void DanceSwitch(std::vector<engine::Vector3> targets);
    void KeepSequence(BaseEnemy* enemy, engine::tween::Sequence sequence);
    void FallOut();
};

template <>
struct engine::EnumText<enum EnemyHouseController::MoveOnHouseRule> {
    using R = enum EnemyHouseController::MoveOnHouseRule;
    static constexpr engine::EnumEntry<R> entries[] = {
        {R::NOTMOVE, "NOTMOVE"},   {R::STAYANDJUMP, "STAYANDJUMP"},   {R::TWOPARTX, "TWOPARTX"},
        {R::TWOPARTY, "TWOPARTY"}, {R::WAVEJUMP, "WAVEJUMP"},         {R::RANDOM, "RANDOM"},
        {R::SWITCH, "SWITCH"},     {R::RANDOMSWITCH, "RANDOMSWITCH"}, {R::AROUND, "AROUND"},
        {R::MOVEX, "MOVEX"},       {R::MOVEXY, "MOVEXY"}};
};

template <>
struct engine::EnumText<enum EnemyHouseController::FallOutMode> {
    using M = enum EnemyHouseController::FallOutMode;
    static constexpr engine::EnumEntry<M> entries[] = {{M::ByPath, "ByPath"}, {M::ChasePlayer, "ChasePlayer"}};
};

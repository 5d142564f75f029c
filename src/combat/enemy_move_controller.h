#pragma once
// An enemy group, the smallest unit of a wave. Once its parent switches it on, it shows the
// warning sign, starts its fire ticks and spawns its enemies one after another at its start
// point, each flying the group's start path: free flyers leave at the path's end; the
// enemies of a formation group fly into their slots and are handed to the formation. It
// counts kills and path ends, marks its drop carriers, turns its oldest free flyer away after
// kills, reports a wipe-out to its container (or raises the wave-clear message) and destroys
// itself once every enemy is dead or gone.
//
// A group without start-path points or without enemy ids destroys itself when created, with
// a warning naming it. A formation group with fewer slot entries than ids is named in an
// error and spawns one enemy per entry; entries outside the slots are clamped into them. A
// formation group whose grid has no slot, or which has no slot entry, removes itself at start
// with an error.
#include <memory>
#include <string>
#include <vector>

#include "combat/base_enemy.h"
#include "combat/paths.h"
#include "engine/object/object.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene.h"

class EnemyHouseController;
struct HouseInfor;

class EnemyMoveController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(EnemyMoveController, engine::Behaviour)
public:
    using EnemyMovePhase = ::EnemyMovePhase;

    engine::Ref<engine::Rigidbody2D> body;
    int _spawnIndex = 1;        // 1-based place among the formation's groups
    int _spawnIndexTotal = 10;  // the formation's group count
    int enemyPass = 0;
    int enemyDead = 0;
    int numOfEnemy = 0;
    bool overrideHP = false;
    int HPMultiValue = 1;
    EnemyMovePhase currentWavePhase = EnemyMovePhase::StartPhase;
    engine::Ref<EnemyHouseController> myEnemyHouse;
    std::vector<engine::Ref<BaseEnemy>> enemies;  // alive and with the group, spawn order
    std::vector<engine::Ref<BaseEnemy>> enemies_ined;
    std::vector<engine::Ref<BaseEnemy>> enemies_passed;
    std::vector<engine::Ref<BaseEnemy>> enemies_deaded;
    bool enemiesSameForWave = true;
    std::vector<int> enemieIdsOnWave;
    bool dropChangeShipItem = false;
    bool dropMaxPowerItem = false;
    bool dropMaxPowerItem_Premium = false;
    int _bulletCanShootCount = 0;
    // 0 no fire, below 0 unlimited, above 0 that many fire orders.
    int maxBulletCanShoot = 0;
    float shootStartDelay = 0.5f;  // seconds
    float shootUpdateTime = 1.0f;  // seconds
    int shootPercent = 50;
    // Set by the formation; its presence makes this a formation group.
    std::shared_ptr<const HouseInfor> houseInfor;
    engine::Ref<engine::Transform> mapRoot;
    engine::AssetRef<engine::TextAsset> StandData;
    std::string data;
    float w = 0.0f;
    float h = 0.0f;
    float speedMove = 10.0f;  // units per second
    float rotationSpeed = 100.0f;
    float moveOffset = 1.0f;  // seconds
    bool moveSameTime = false;
    bool alwayShowPath = false;
    bool pathVisible = true;
    bool showRealPath = true;
    bool Relative_HouseNode = true;
    PathData startMoveNodesData;
    bool useHouseAssetPosition = false;
    std::vector<engine::Vector3> stayHomeMoveNodes;
    std::vector<int> houseAssetPosition;
    PathData endMoveNodesData;
    int numOfTurnaway = 0;
    int _numOfTurnawyTemp = 0;
    engine::Vector3 InitPos;
    bool haveHouse = false;
    bool haveEndPath = false;
    int _count_dropMaxItem = 0;
    engine::Quaternion targetRotation = engine::Quaternion::identity();
    int temp = 0;
    engine::Ref<BaseEnemy> baseEnemyTemp;
    engine::Vector3 vectorTemp;
    int index_dropMax = 0;
    int index_dropChange = 0;

    engine::Transform* ManualStartPos() const { return _manualStartPos.get(); }
    void SetManualStartPos(engine::Transform* start) {
        _manualStartPos = start;
        _setStartPos = true;
    }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Asked once per killed enemy of the group: true for the kill that drops max power.
    bool CheckDropMaxItem();
    // An enemy's path ended (`isDead` false) or it was killed or removed (true).
    void OnOneEnemyDoneMove(BaseEnemy* enemy, bool isDead);
    void OnAllEnemyDoneMove(EnemyMovePhase phaseDone);
    // One fire tick (a repeating call by name).
    void ShootBullet();

    static void DeclareMethods(engine::MethodRegistrar<EnemyMoveController>& m) {
        m("ShootBullet", &EnemyMoveController::ShootBullet);
    }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine SpawnRoutine();
    void SpawnEnemy(int i);
    void ClearThisMove();
    void Remove(BaseEnemy* enemy);

    engine::Ref<engine::Transform> _manualStartPos;
    bool _setStartPos = false;
};

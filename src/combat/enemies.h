#pragma once
// The enemy side as far as the battle's start-up needs it: the enemy and boss bases, the
// scene containers of enemies, bullets and the boss, and the captive-ship enemy. Each grows
// into its full form with its own work.
#include <vector>

#include "battle/character.h"
#include "battle/combat_seam.h"
#include "battle/containers.h"
#include "combat/enemy_group.h"
#include "engine/object/object.h"
#include "engine/tween/tween.h"

class WaveEvent;

// The base of every pooled enemy and of the bosses.
class BaseEnemy : public BaseCharacter, public IKillable {
    ENGINE_BEHAVIOUR(BaseEnemy, BaseCharacter)
    bool isDropChangeShipItem = false;
    bool isDropMaxPowerItem = false;
    engine::Ref<EnemyMoveController> myMoveParent;
    EnemyMoveController::EnemyMovePhase currentMovePhase = EnemyMoveController::EnemyMovePhase::StartPhase;
    float speedMove = 10.0f;  // units per second
    int inHouseIndex = 0;     // its formation slot
    // The point list of the current flight.
    std::vector<engine::Vector3> currentPathVector;

    void OnKill() override { OnDeath(); }

    // Takes up a flight: its phase, its group (none keeps the old one) and its points. The
    // flight itself comes with the enemy's own path work.
    void MoveByPath(const PathData& pathData, float delay, EnemyMoveController* moveParent,
                    EnemyMoveController::EnemyMovePhase movePhase, bool useInvoke, bool killCurrentPath);
    // The dives at the ship; they come with the enemy's own work, until then it holds its slot.
    void ChasePlayer(float delay, float timeMove, engine::tween::Ease ease);
    // The formation dance running on it.
    engine::tween::Sequence MySequence() const { return _mySequence; }
    void MySequence(engine::tween::Sequence sequence) { _mySequence = sequence; }

    void VisitFields(engine::FieldVisitor& v) override {
        BaseCharacter::VisitFields(v);
        v("isDropChangeShipItem", isDropChangeShipItem);
        v("isDropMaxPowerItem", isDropMaxPowerItem);
        v("speedMove", speedMove);
    }

private:
    engine::tween::Sequence _mySequence;
};

class KelvarinBossController : public BaseEnemy {
    ENGINE_BEHAVIOUR(KelvarinBossController, BaseEnemy)
public:
    // Called by its wave event just before the boss is shown: the event to end at its death
    // and the hit points, the event's own when `overrideInfor`.
    void Init(WaveEvent* callEvent, bool overrideInfor, float BossHP);

private:
    engine::Ref<WaveEvent> _myCallEvent;
};

// Holds the parents of flying and parked enemies.
class EnemiesContain : public engine::Behaviour, public IEnemiesContainer {
    ENGINE_BEHAVIOUR(EnemiesContain, engine::Behaviour)
    static inline engine::Ref<EnemiesContain> Instance;
    engine::Ref<engine::Transform> EnemyActive;
    engine::Ref<engine::Transform> _enemyDisactive;

    void Awake() override;
    engine::Transform* EnemyDisactive() override { return _enemyDisactive.get(); }
    // Every active enemy under either parent goes back to its pool.
    void DespawnAll() override;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("EnemyActive", EnemyActive);
        v("EnemyDisactive", _enemyDisactive);
    }
};

// The parent of all bullets and projectiles.
class BulletContainer : public engine::Behaviour, public IBulletContainer {
    ENGINE_BEHAVIOUR(BulletContainer, engine::Behaviour)
    static inline engine::Ref<BulletContainer> Instance;

    void Awake() override;
    engine::Transform* InstanceTransform() override { return transform(); }
    void DespawnAll() override { DespawnActiveChildren(transform()); }
};

class BossContainer : public ContainerInterface {
    ENGINE_BEHAVIOUR(BossContainer, ContainerInterface)
    static inline engine::Ref<BossContainer> Instance;

    void Awake() override;
};

// The captive-ship enemy. Where it flies is the scenery's part.
class EnemyDragShipController : public engine::Behaviour, public IEnemyDragShip {
    ENGINE_BEHAVIOUR(EnemyDragShipController, engine::Behaviour)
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

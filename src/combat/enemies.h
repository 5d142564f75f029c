#pragma once
// The enemy side as far as the battle's start-up needs it: the enemy and boss bases, the
// scene containers of enemies, bullets and the boss, the wave-script pieces a level template
// carries, and the captive-ship enemy. Each grows into its full form with its own work.
#include <vector>

#include "battle/character.h"
#include "battle/combat_seam.h"
#include "battle/containers.h"
#include "engine/object/object.h"

// The base of every pooled enemy and of the bosses.
class BaseEnemy : public BaseCharacter, public IKillable {
    ENGINE_BEHAVIOUR(BaseEnemy, BaseCharacter)
    bool isDropChangeShipItem = false;
    bool isDropMaxPowerItem = false;

    void OnKill() override { OnDeath(); }

    void VisitFields(engine::FieldVisitor& v) override {
        BaseCharacter::VisitFields(v);
        v("isDropChangeShipItem", isDropChangeShipItem);
        v("isDropMaxPowerItem", isDropMaxPowerItem);
    }
};

class KelvarinBossController : public BaseEnemy {
    ENGINE_BEHAVIOUR(KelvarinBossController, BaseEnemy)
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

class WaveEvent : public engine::Behaviour {
    ENGINE_BEHAVIOUR(WaveEvent, engine::Behaviour)
    enum class BossType : int { MINIBOSS = 0, BIGBOSS = 1 };
};

template <>
struct engine::EnumText<WaveEvent::BossType> {
    static constexpr engine::EnumEntry<WaveEvent::BossType> entries[] = {
        {WaveEvent::BossType::MINIBOSS, "MINIBOSS"}, {WaveEvent::BossType::BIGBOSS, "BIGBOSS"}};
};

// The wave script of a level template; for now it holds only the item upgrade rule (kills
// between two weapon-upgrade drops, one entry per zone).
class WaveSpawnManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(WaveSpawnManager, engine::Behaviour)
    std::vector<int> Item_Upgrade_Rule;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("Item_Upgrade_Rule", Item_Upgrade_Rule);
    }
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

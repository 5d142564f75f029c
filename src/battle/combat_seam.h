#pragma once
// What the battle calls of the combat layer (enemies, weapons, bosses, bullets). Combat
// stands on the battle: its enemies are BaseCharacters and its weapons are armed by the
// battle's ships. So the battle never names a combat class; each combat class the battle
// needs implements one of these interfaces, and the scene containers register themselves in
// CombatServices when they are created (weak handles: a destroyed container reads as none).
#include <memory>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"

// An enemy bullet of a character's own shot.
class IBulletShot {
public:
    virtual ~IBulletShot() = default;
    // Sends the bullet along `direction`, homing on `target` when given.
    virtual void Ini(engine::Vector3 direction, engine::Transform* target) = 0;
};

// A bullet-pattern controller that a character fires.
class IShotController {
public:
    virtual ~IShotController() = default;
    virtual void ShotAll() = 0;
};

// Something a container can kill at once.
class IKillable {
public:
    virtual ~IKillable() = default;
    virtual void OnKill() = 0;
};

// One armed weapon set of a ship: a fresh copy of one power level of its database.
class IWeaponSet {
public:
    virtual ~IWeaponSet() = default;
    virtual void InitWeapon(engine::GameObject* ship) = 0;
    virtual void Shoot(engine::GameObject* owner) = 0;
    virtual void StopShoot() = 0;
};

// A ship's weapon sets by power level (a data asset shared by every holder of its path).
class IWeaponDatabase : public engine::DataAsset {
public:
    virtual int SetCount() const = 0;
    // The number of usable power levels.
    virtual int MaxPower() const = 0;
    virtual void SetMaxPower(int value) = 0;
    // A new copy of the set at `index` (inside 0 .. SetCount() - 1), ready to be armed.
    virtual std::unique_ptr<IWeaponSet> CloneSet(int index) const = 0;
    // Stops the database's own set at `index`.
    virtual void StopSet(int index) = 0;
    // Tops up the pools of every weapon of every set; the objects made.
    virtual std::vector<engine::GameObject*> PreloadObjects() = 0;
};

// The captive-ship enemy the battle can place.
class IEnemyDragShip {
public:
    virtual ~IEnemyDragShip() = default;
    virtual void Init(int enemyIndex, int shipIndex, engine::Vector3 startPos,
                      engine::Vector3 endPos, float timeMove, bool overrideMovePos,
                      bool overrideTimeMove) = 0;
};

class BaseEnemy;

// The drop marks an enemy group puts on its enemies; the controller reads and clears them on
// a kill to choose the kill's drop.
class IDropMarks {
public:
    virtual ~IDropMarks() = default;
    virtual bool isDropChangeShipItem() const = 0;
    virtual void SetIsDropChangeShipItem(bool value) = 0;
    virtual bool isDropMaxPowerItem() = 0;
    virtual void SetIsDropMaxPowerItem(bool value) = 0;
};

// The enemies' scene container.
class IEnemiesContainer {
public:
    virtual ~IEnemiesContainer() = default;
    // The marks of an enemy a message names (the battle cannot see the enemy's class); null
    // for none.
    virtual IDropMarks* DropMarksOf(BaseEnemy* enemy) = 0;
    // Parent of the parked enemies.
    virtual engine::Transform* EnemyDisactive() = 0;
    virtual void DespawnAll() = 0;
};

// The bullets' scene container.
class IBulletContainer {
public:
    virtual ~IBulletContainer() = default;
    virtual engine::Transform* InstanceTransform() = 0;
    virtual void DespawnAll() = 0;
};

struct CombatServices {
    static inline engine::Ref<IEnemiesContainer> enemies;
    static inline engine::Ref<IBulletContainer> bullets;
    // Parent of the loaded boss.
    static inline engine::Ref<engine::Transform> bossParent;
};

// The game object of a component reached through one of its interfaces; null for none.
template <class I>
engine::GameObject* ObjectOf(I* face) {
    auto* component = dynamic_cast<engine::Component*>(face);
    return component ? component->gameObject() : nullptr;
}

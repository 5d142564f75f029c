#pragma once
// The player's weapon: a strategy object held by a weapon set asset. The battle never fires
// the asset's objects: arming clones them member by member, so every clone shares the
// asset's templates, property records and strategies (see weapon_sets.h).
//
// Calling order of the ship: PreloadObject of every weapon of every set when the ship is
// made; InitWeapon on a fresh clone to arm a power level; Shoot every frame while it may
// shoot; StopShoot at death or when the level changes.
#include <memory>
#include <string>
#include <vector>

#include "engine/object/object.h"

class IWeapon : public engine::Strategy {
public:
    // The key base of the weapon's stored upgrade records: the kind prefix and the class name.
    virtual std::string WeaponId() const = 0;
    virtual std::shared_ptr<IWeapon> Clone() const = 0;
    // How long a supporter runs this weapon before stopping it.
    virtual float TotalTime() const = 0;
    virtual void InitWeapon(engine::GameObject* ship) = 0;
    // Fires from the owner's position when the weapon is due; true when it fired.
    virtual bool Shoot(engine::GameObject* owner) = 0;
    virtual void StopShoot() = 0;
    // Tops up the weapon's pools; the copies it made (empty when none were needed).
    virtual std::vector<engine::GameObject*> PreloadObject() = 0;

    // Why the weapon cannot fire: a template, record or clip that does not resolve, a missing
    // strategy. Empty when it can. A set leaves such a weapon out when it is armed.
    virtual std::string Fault() const = 0;
};

// Tops the pool of `prefab` up to `count` shelved copies; the copies made, none when the pool
// already shelves that many.
std::vector<engine::GameObject*> TopUpPool(engine::GameObject* prefab, int count);

#pragma once
// A weapon set (the weapons one power level fires together) and a ship's weapon database
// (one set per power level, weakest first). Both are data assets shared by path: a set
// asset is never armed itself, the ship arms a Clone of it.
#include <memory>
#include <vector>

#include "battle/combat_seam.h"
#include "combat/weapon.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"

class WeaponsInstance : public engine::DataAsset, public IWeaponSet {
    ENGINE_DATA_ASSET(WeaponsInstance, engine::DataAsset)
public:
    std::vector<std::shared_ptr<IWeapon>> weaponArray;

    // Each walks weaponArray in order.
    void InitWeapon(engine::GameObject* ship) override;
    void Shoot(engine::GameObject* owner) override;
    void StopShoot() override;
    // A fresh set (not an asset) holding a clone of every weapon, in order. A weapon with a
    // fault is left out, so it spawns nothing while the others fire; the first clone of a set
    // with faults logs one line naming the set and each fault.
    std::unique_ptr<WeaponsInstance> Clone() const;

    void VisitFields(engine::FieldVisitor& v) override { v("weaponArray", weaponArray); }

private:
    mutable bool faultsLogged_ = false;
};

class WeaponDatabase : public IWeaponDatabase {
    ENGINE_DATA_ASSET(WeaponDatabase, IWeaponDatabase)
public:
    int ID = 0;
    std::vector<engine::AssetRef<WeaponsInstance>> arsenalArray;  // by power level

    int SetCount() const override { return static_cast<int>(arsenalArray.size()); }
    // The usable power levels; the battle sets it from the ship's catalogue entry.
    int MaxPower() const override { return _maxPower; }
    void SetMaxPower(int value) override { _maxPower = value; }
    // A set that did not load arms as an empty set.
    std::unique_ptr<IWeaponSet> CloneSet(int index) const override;
    void StopSet(int index) override;
    std::vector<engine::GameObject*> PreloadObjects() override;

    void VisitFields(engine::FieldVisitor& v) override {
        v("ID", ID);
        v("arsenalArray", arsenalArray);
        v("MaxPower", _maxPower);
    }

private:
    int _maxPower = 0;
};

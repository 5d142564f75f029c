#pragma once
// The player's weapons as far as the battle arms and fires them: the weapon interface, the
// weapon set (a list of weapons), and a ship's weapon database (one set per power level).
// Arming clones a set shallowly: the clones share every strategy object with the asset.
#include <memory>
#include <string>
#include <vector>

#include "battle/combat_seam.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"

class IWeapon : public engine::Strategy {
public:
    // The key base of the weapon's stored upgrade records.
    virtual std::string WeaponId() const = 0;
    // A member-by-member copy sharing the weapon's strategies and templates.
    virtual std::shared_ptr<IWeapon> Clone() const = 0;
    // How long a supporter runs this weapon.
    virtual float TotalTime() const { return -1.0f; }
    virtual void InitWeapon(engine::GameObject* ship) = 0;
    // True when it fired this frame.
    virtual bool Shoot(engine::GameObject* owner) = 0;
    virtual void StopShoot() = 0;
    // Tops up the weapon's pools; the objects made.
    virtual std::vector<engine::GameObject*> PreloadObject() { return {}; }
};

// A weapon that never fires.
class IdleWeapon : public IWeapon {
    ENGINE_STRATEGY(IdleWeapon, IWeapon)
    std::string WeaponId() const override { return "PROJECTILE_WEAPON_ID_IdleWeapon"; }
    std::shared_ptr<IWeapon> Clone() const override { return std::make_shared<IdleWeapon>(*this); }
    void InitWeapon(engine::GameObject* ship) override {}
    bool Shoot(engine::GameObject* owner) override { return false; }
    void StopShoot() override {}
};

class WeaponsInstance : public engine::DataAsset, public IWeaponSet {
    ENGINE_DATA_ASSET(WeaponsInstance, engine::DataAsset)
    std::vector<std::shared_ptr<IWeapon>> weaponArray;

    void InitWeapon(engine::GameObject* ship) override;
    void Shoot(engine::GameObject* owner) override;
    void StopShoot() override;
    // A fresh set (not an asset) of clones of every weapon, in order.
    std::unique_ptr<WeaponsInstance> Clone() const;

    void VisitFields(engine::FieldVisitor& v) override { v("weaponArray", weaponArray); }
};

class WeaponDatabase : public IWeaponDatabase {
    ENGINE_DATA_ASSET(WeaponDatabase, IWeaponDatabase)
    int ID = 0;
    std::vector<WeaponsInstance> arsenalArray;  // by power level, weakest first

    int SetCount() const override { return static_cast<int>(arsenalArray.size()); }
    int MaxPower() const override { return _maxPower; }
    void SetMaxPower(int value) override { _maxPower = value; }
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

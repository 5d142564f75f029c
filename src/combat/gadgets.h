#pragma once
// The gadget weapons: arming places one gadget (gadget_behaviours.h) with the ship as its
// target, stopping returns it to the pool. RamShield also keeps the ship from harm and lets it
// shoot from arming to stopping, whatever became of its gadget meanwhile.
#include <memory>
#include <string>
#include <vector>

#include "battle/damage.h"
#include "battle/player.h"
#include "combat/gadget_behaviours.h"
#include "combat/weapon.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"

class BaseGadgetWeapon : public IWeapon {
public:
    static constexpr const char* kIdPrefix = "GADGET_ID_";

    engine::AssetRef<BaseGadgetBehaviour> gadgetPrefab;
    float totalTime = 10.0f;
    float lifeTime = -1.0f;  // handed to the gadget; negative: no expiry
    float damage = 0.0f;
    std::shared_ptr<IDamage> damageType;
    engine::AudioClipRef gadgetSound;
    float UpgradedValue = 0.0f;  // added to a lifeTime that is not negative

    std::string WeaponId() const final { return kIdPrefix + std::string(TypeName()); }
    float TotalTime() const override { return totalTime; }
    std::vector<engine::GameObject*> PreloadObject() override { return {}; }
    void InitWeapon(engine::GameObject* ship) override {}
    void StopShoot() override {}
    std::string Fault() const override;

    void VisitFields(engine::FieldVisitor& v) override;
};

// Places its gadget at the ship when armed and returns it when stopped.
class BaseFollowerWeapon : public BaseGadgetWeapon {
public:
    engine::Ref<BaseGadgetBehaviour> follower;

    // Without a gadget template it logs and places nothing.
    void InitWeapon(engine::GameObject* ship) override;
    void StopShoot() override;
    // One copy when none is shelved.
    std::vector<engine::GameObject*> PreloadObject() override;
};

class RamShield : public BaseFollowerWeapon {
    ENGINE_STRATEGY(RamShield, BaseFollowerWeapon)
public:
    engine::Ref<MainCharacterController> _mainShip;

    std::shared_ptr<IWeapon> Clone() const override { return std::make_shared<RamShield>(*this); }
    void InitWeapon(engine::GameObject* ship) override;
    bool Shoot(engine::GameObject* owner) override { return true; }
    void StopShoot() override;
};

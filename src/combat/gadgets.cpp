/*
 * Arms and stops weapons that place one pooled gadget. Arming spawns the gadget at the ship, then
 * writes lifetime, damage, strategy and target into it; the follower reference kept from that step
 * is what stopping hands back to the pool. The ram shield wraps both steps and switches the ship's
 * flags along with them.
 */
#include "combat/gadgets.h"

#include "combat/bullet_container.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"

// ---- the base

std::string BaseGadgetWeapon::Fault() const {
    if (!gadgetPrefab) return "gadgetPrefab";
    // Having no sound path is allowed; only a path with no clip behind it counts as a fault.
    if (!gadgetSound.GetPath().empty() && !gadgetSound) return "gadgetSound";
    return {};
}

void BaseGadgetWeapon::VisitFields(engine::FieldVisitor& v) {
    v("gadgetPrefab", gadgetPrefab);
    v("totalTime", totalTime);
    v("lifeTime", lifeTime);
    v("damage", damage);
    v("damageType", damageType);
    v("gadgetSound", gadgetSound);
    v("UpgradedValue", UpgradedValue);
}

// ---- the follower weapons

void BaseFollowerWeapon::InitWeapon(engine::GameObject* ship) {
    if (!gadgetPrefab) {
        engine::Debug::LogError(std::string(TypeName()) + " has no gadgetPrefab: it places nothing");
        return;
    }
    const engine::Vector3 at = ship ? ship->transform()->position() : engine::Vector3::zero();
    // The pool switches the gadget on where it places it, so OnInit runs before the values below.
    BaseGadgetBehaviour* gadget = SimplePool::Spawn(gadgetPrefab.get(), at, engine::Quaternion::identity());
    follower = gadget;
    if (gadget == nullptr) return;
    // A negative lifeTime passes through untouched, so an upgrade cannot turn "no expiry" into a
    // short life: with UpgradedValue 3, -1 stays -1 while 5 becomes 8.
    gadget->lifeTime = lifeTime < 0.0f ? lifeTime : lifeTime + UpgradedValue;
    gadget->SetDamage(damage);
    gadget->SetDamageType(damageType);
    gadget->target = ship ? ship->transform() : nullptr;
    if (BulletContainer::Instance) gadget->transform()->SetParent(BulletContainer::Instance->InstanceTransform());
}

void BaseFollowerWeapon::StopShoot() {
    if (follower) SimplePool::Despawn(follower->gameObject());
}

std::vector<engine::GameObject*> BaseFollowerWeapon::PreloadObject() {
    return TopUpPool(gadgetPrefab ? gadgetPrefab->gameObject() : nullptr, 1);
}

// ---- the ram shield

void RamShield::InitWeapon(engine::GameObject* ship) {
    BaseFollowerWeapon::InitWeapon(ship);
    // Kept so that StopShoot restores the flags on the same ship; without a controller the flags
    // are skipped but the sound still plays.
    _mainShip = ship ? ship->GetComponent<MainCharacterController>() : nullptr;
    if (_mainShip) {
        _mainShip->canTakeDamage = false;
        _mainShip->canShoot = true;
    }
    if (MusicManager* music = MusicManager::Instance()) music->PlayOneShot(gadgetSound, MusicManager::SourceAudio::Effect);
}

void RamShield::StopShoot() {
    BaseFollowerWeapon::StopShoot();
    if (!_mainShip) return;
    _mainShip->canTakeDamage = true;
    _mainShip->canShoot = true;
}

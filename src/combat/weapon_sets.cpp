/*
 * Arms and preloads weapon sets. CloneSet turns a stored set into a separate one for the ship to
 * fire, and PreloadObjects fills the pools beforehand. Both ask each weapon for its Fault and pass
 * over those that report one, so no pool is filled for a weapon that would not be armed.
 */
#include "combat/weapon_sets.h"

#include <string>

#include "core/simple_pool.h"
#include "engine/base/base.h"

std::vector<engine::GameObject*> TopUpPool(engine::GameObject* prefab, int count) {
    if (prefab == nullptr) return {};
    const int shelved = SimplePool::GetStackCount(prefab);
    if (shelved >= count) return {};
    // Taking copies reuses the shelved ones first, so the copies past them are the new ones.
    std::vector<engine::GameObject*> taken = SimplePool::Preload(prefab, count);
    // With 3 shelved and a count of 5, Preload hands back 5 copies; the first 3 were there before,
    // so the last 2 are returned.
    return {taken.begin() + shelved, taken.end()};
}

void WeaponsInstance::InitWeapon(engine::GameObject* ship) {
    for (const auto& weapon : weaponArray) if (weapon) weapon->InitWeapon(ship);
}

void WeaponsInstance::Shoot(engine::GameObject* owner) {
    for (const auto& weapon : weaponArray) if (weapon) weapon->Shoot(owner);
}

void WeaponsInstance::StopShoot() {
    for (const auto& weapon : weaponArray) if (weapon) weapon->StopShoot();
}

std::unique_ptr<WeaponsInstance> WeaponsInstance::Clone() const {
    auto set = std::make_unique<WeaponsInstance>();
    set->weaponArray.reserve(weaponArray.size());
    std::string faults;
    for (std::size_t i = 0; i < weaponArray.size(); ++i) {
        const std::shared_ptr<IWeapon>& weapon = weaponArray[i];
        if (!weapon) continue;
        const std::string fault = weapon->Fault();
        if (fault.empty()) {
            set->weaponArray.push_back(weapon->Clone());
        } else {
            // The number is the slot in the asset. The clone closes its gaps, so of three weapons
            // with a faulty middle one, slot 2 becomes slot 1 there.
            faults += "; weapon " + std::to_string(i) + " (" + std::string(weapon->TypeName()) + "): " + fault;
        }
    }
    // The flag is mutable because Clone is const; it limits the log to one line per set, however
    // often the set is armed.
    if (!faults.empty() && !faultsLogged_) {
        faultsLogged_ = true;
        engine::Debug::LogError("Weapon set " + engine::Quoted(resourcePath()) + " fires without" + faults);
    }
    return set;
}

std::unique_ptr<IWeaponSet> WeaponDatabase::CloneSet(int index) const {
    // at() throws for an index out of range, and a negative one becomes a huge size and throws as
    // well.
    const WeaponsInstance* set = arsenalArray.at(static_cast<std::size_t>(index)).get();
    if (set == nullptr) return std::make_unique<WeaponsInstance>();
    return set->Clone();
}

void WeaponDatabase::StopSet(int index) {
    // Stops the weapon objects held by the asset itself, not those of a clone; a set that did not
    // load is skipped.
    if (WeaponsInstance* set = arsenalArray.at(static_cast<std::size_t>(index)).get()) set->StopShoot();
}

std::vector<engine::GameObject*> WeaponDatabase::PreloadObjects() {
    std::vector<engine::GameObject*> made;
    for (const auto& set : arsenalArray) {
        if (!set) continue;
        for (const auto& weapon : set->weaponArray) {
            if (!weapon || !weapon->Fault().empty()) continue;
            for (engine::GameObject* object : weapon->PreloadObject()) made.push_back(object);
        }
    }
    return made;
}

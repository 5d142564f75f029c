/*
 * Forwards a set's calls to its weapons in order, and lets the database clone, stop or preload
 * sets by power level. Empty weapon slots are tolerated throughout.
 */
#include "combat/weapons.h"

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
    // An empty slot is copied as an empty slot, so a weapon keeps its index in the clone.
    for (const auto& weapon : weaponArray) set->weaponArray.push_back(weapon ? weapon->Clone() : nullptr);
    return set;
}

std::unique_ptr<IWeaponSet> WeaponDatabase::CloneSet(int index) const {
    // at() checks the index and throws std::out_of_range when no such power level exists.
    return arsenalArray.at(static_cast<std::size_t>(index)).Clone();
}

void WeaponDatabase::StopSet(int index) { arsenalArray.at(static_cast<std::size_t>(index)).StopShoot(); }

std::vector<engine::GameObject*> WeaponDatabase::PreloadObjects() {
    std::vector<engine::GameObject*> made;
    for (const WeaponsInstance& set : arsenalArray) {
        for (const auto& weapon : set.weaponArray) {
            if (!weapon) continue;
            // Collects what the weapons report as newly made, across all sets.
            for (engine::GameObject* object : weapon->PreloadObject()) made.push_back(object);
        }
    }
    return made;
}

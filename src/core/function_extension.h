#pragma once
// Extension helpers: transparency, weapon upgrade records in the preference store, target
// search and linear remapping.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/tween/tween.h"

namespace engine {
class SpriteRenderer;
}

namespace FunctionExtension {

// Alpha with red, green and blue kept. Images, texts and canvas groups take the ColorTarget
// form.
void SetAlpha(engine::SpriteRenderer* renderer, float alpha);
void SetAlpha(engine::tween::ColorTarget* target, float alpha);
// A tween of the alpha from its current value to `endValue` over `duration` seconds; the
// renderer form has the renderer as its target.
engine::tween::Tween DoAlpha(engine::tween::ColorTarget* target, float endValue, float duration);
engine::tween::Tween DoAlpha(engine::SpriteRenderer* renderer, float endValue, float duration);

// The colour of every sprite renderer on `parent` and its active descendants.
void ChangeColorRecursive(engine::GameObject* parent, engine::Color color);
// White, whatever the text.
engine::Color TryParseColorString(std::string_view text);

template <class T>
T* GetOrAddComponent(engine::Component* component) {
    if (T* found = component->GetComponent<T>()) return found;
    return component->gameObject()->AddComponent<T>();
}

// A uniformly chosen element (the engine's integer random in [0, count)); the type's default
// for an empty list.
template <class T>
T GetRandomElement(const std::vector<T>& list) {
    if (list.empty()) return T{};
    return list[engine::Random::Range(0, static_cast<int>(list.size()))];
}

inline engine::Vector3 Add(engine::Vector3 v, engine::Vector2 d) { return {v.x + d.x, v.y + d.y, v.z}; }
inline float Mapping(float value, float min1, float max1, float min2, float max2) {
    return (value - min1) * (max2 - min2) / (max1 - min1) + min2;
}

// Among the active objects with `tag` strictly above the reference (greater y), the one at
// the greatest distance from it (the farthest: the swamp cannon and the homing movement aim
// at the far end of the field). The first met wins a tie; none when no candidate is above
// or every candidate is at distance 0.
engine::GameObject* FindClosestObjectWithTag(const engine::GameObject* reference, std::string_view tag);

// ---- weapon upgrade records, keyed by the weapon's id W; every write goes to the store at
// once (unflushed):
//   W                  int: the level (default 0)
//   "LAST_UPGRADE_"+W  text: the decimal 64-bit binary form of the moment (default: now)
//   "UPGRADING_"+W     int: 1 for true (only 1 reads as true)
int GetWeaponLevel(std::string_view weaponId);
void SetWeaponLevel(std::string_view weaponId, int level);
engine::DateTime GetWeaponLastUpgradeTime(std::string_view weaponId);
void SetWeaponLastUpgradeTime(std::string_view weaponId);
bool IsUpgrading(std::string_view weaponId);
void SetUpgrading(std::string_view weaponId, bool upgrading);

// The same for a weapon object exposing its id as `WeaponId` (a field or an accessor).
template <class W>
std::string WeaponIdOf(const W& weapon) {
    if constexpr (requires { weapon.WeaponId(); }) {
        return std::string(weapon.WeaponId());
    } else {
        return std::string(weapon.WeaponId);
    }
}
template <class W>
    requires(!std::is_convertible_v<const W&, std::string_view>)
int GetWeaponLevel(const W& weapon) {
    return GetWeaponLevel(WeaponIdOf(weapon));
}
template <class W>
    requires(!std::is_convertible_v<const W&, std::string_view>)
void SetWeaponLevel(const W& weapon, int level) {
    SetWeaponLevel(WeaponIdOf(weapon), level);
}
template <class W>
    requires(!std::is_convertible_v<const W&, std::string_view>)
engine::DateTime GetWeaponLastUpgradeTime(const W& weapon) {
    return GetWeaponLastUpgradeTime(WeaponIdOf(weapon));
}
template <class W>
    requires(!std::is_convertible_v<const W&, std::string_view>)
void SetWeaponLastUpgradeTime(const W& weapon) {
    SetWeaponLastUpgradeTime(WeaponIdOf(weapon));
}
template <class W>
    requires(!std::is_convertible_v<const W&, std::string_view>)
bool IsUpgrading(const W& weapon) {
    return IsUpgrading(WeaponIdOf(weapon));
}
template <class W>
    requires(!std::is_convertible_v<const W&, std::string_view>)
void SetUpgrading(const W& weapon, bool upgrading) {
    SetUpgrading(WeaponIdOf(weapon), upgrading);
}

}  // namespace FunctionExtension

#pragma once
// Instantiate: copies an object tree with its components (copy-constructed), their records,
// lists and strategy objects by value. Ref fields pointing inside the copied tree are
// remapped to the copies; those pointing outside are kept; resource references stay shared.
// The copy goes to the active scene (or under `parent`); the root is named "<name>(Clone)".
// Copies of an inactive original stay inactive until switched on; active copies get
// Awake/OnEnable before Instantiate returns (all fields already remapped).
#include <type_traits>
#include <unordered_map>

#include "engine/base/math.h"
#include "engine/object/game_object.h"

namespace engine {

GameObject* Instantiate(const GameObject* original);
// With instantiateInWorldSpace false the original's local values are used under `parent`.
GameObject* Instantiate(const GameObject* original, Transform* parent, bool instantiateInWorldSpace = false);
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
// A component: copies its object and returns the copy's corresponding component.
template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T* original, Transform* parent = nullptr, bool instantiateInWorldSpace = false);
template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

namespace detail {
// Core of Instantiate. `mapping` receives original -> copy for every object and component.
GameObject* InstantiateTree(const GameObject* original, Transform* parent, bool worldSpace,
                            const Vector3* position, const Quaternion* rotation,
                            std::unordered_map<const Object*, Object*>* mapping);
}  // namespace detail

template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T* original, Transform* parent, bool instantiateInWorldSpace) {
    if (original == nullptr || original->gameObject() == nullptr) return nullptr;
    std::unordered_map<const Object*, Object*> mapping;
    detail::InstantiateTree(original->gameObject(), parent, instantiateInWorldSpace, nullptr, nullptr, &mapping);
    auto it = mapping.find(original);
    return it == mapping.end() ? nullptr : dynamic_cast<T*>(it->second);
}

template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T* original, Vector3 position, Quaternion rotation, Transform* parent) {
    if (original == nullptr || original->gameObject() == nullptr) return nullptr;
    std::unordered_map<const Object*, Object*> mapping;
    detail::InstantiateTree(original->gameObject(), parent, true, &position, &rotation, &mapping);
    auto it = mapping.find(original);
    return it == mapping.end() ? nullptr : dynamic_cast<T*>(it->second);
}

}  // namespace engine

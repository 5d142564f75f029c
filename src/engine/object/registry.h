#pragma once
// The class registry: components created by class name (content loading).
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/object/component.h"

namespace engine {

namespace ComponentRegistry {
using Factory = std::unique_ptr<Component> (*)();
void Register(std::string_view typeName, Factory factory);
std::unique_ptr<Component> Create(std::string_view typeName);  // null when unknown
bool Contains(std::string_view typeName);
std::vector<std::string> Names();
}  // namespace ComponentRegistry

namespace detail {

template <class C>
bool RegisterComponentClass() {
    if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>) {
        ComponentRegistry::Register(C::kTypeName, [] { return std::unique_ptr<Component>(new C()); });
    }
    return true;
}
template <class C>
inline const bool kComponentRegistered = RegisterComponentClass<C>();

}  // namespace detail

// Registers T by name (kTypeName) explicitly; ENGINE_COMPONENT/ENGINE_BEHAVIOUR classes also
// register themselves during static initialisation of any program that contains them.
template <class T>
void RegisterComponent() {
    detail::RegisterComponentClass<T>();
}

}  // namespace engine

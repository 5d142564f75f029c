#pragma once
// The class registry: components created by class name (content loading).
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/object/class_registry.h"
#include "engine/object/component.h"

namespace engine {

// Every ENGINE_COMPONENT / ENGINE_BEHAVIOUR class registers itself during static
// initialisation of any program with a file that includes its declaration; kelvarin_library
// makes every declaration of a linked library part of the program (docs/ARCHITECTURE.md,
// "Class registration"). A name two classes share is ambiguous (see class_registry.h).
namespace ComponentRegistry {
using Factory = std::unique_ptr<Component> (*)();
void Register(std::string_view typeName, const std::type_info& type, Factory factory);
// Null when no class has the name; null with an error when several have it.
std::unique_ptr<Component> Create(std::string_view typeName);
bool Contains(std::string_view typeName);
std::vector<std::string> Names();
}  // namespace ComponentRegistry

namespace detail {

template <class C>
bool RegisterComponentClass() {
    if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>) {
        ComponentRegistry::Register(C::kTypeName, typeid(C),
                                    [] { return std::unique_ptr<Component>(new C()); });
    }
    return true;
}

}  // namespace detail

}  // namespace engine

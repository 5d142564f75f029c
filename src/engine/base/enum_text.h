#pragma once
// The one name table an enum can have, read by ToString/Parse (format.h) and by field
// loading and writing (engine/object's field visitor). Kept apart from format.h so that
// headers declaring enums need not pull in the formatting machinery.
#include <string_view>
#include <type_traits>

namespace engine {

// An enum prints its name once it has a table; without one it prints its number, as C#
// prints a value that has no name, and content files give it as a number. Give the table by
// specialising EnumText in namespace engine (from the global namespace or inside
// `namespace engine`):
//
//   template <> struct engine::EnumText<ShipKind> {
//       static constexpr engine::EnumEntry<ShipKind> entries[] = {
//           {ShipKind::Fighter, "Fighter"}, {ShipKind::Bomber, "Bomber"}};
//       static constexpr bool isFlags = false;  // optional; true prints "A, B" combinations
//   };
//
// Entries carry their values, so they need not be 0, 1, 2, ... nor in order; the first entry
// of a value is its name.
template <class E>
struct EnumEntry {
    E value;
    std::string_view name;
};

template <class E>
struct EnumText {};

template <class E>
concept HasEnumText = std::is_enum_v<E> && requires {
    EnumText<E>::entries;
};

}  // namespace engine

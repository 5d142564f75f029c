// Key names as scripts write them.
#include <algorithm>
#include <cctype>
#include <iterator>

#include "engine/input/input_state.h"

namespace engine {

namespace {

// clang-format off
constexpr std::string_view kNames[] = {
    "none", "backspace", "tab", "enter", "escape", "space", "delete",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "up", "down", "right", "left",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
    "menu",
    "leftshift", "rightshift", "leftctrl", "rightctrl",
};
// clang-format on
static_assert(std::size(kNames) == kKeyCount, "one name per key code");

}  // namespace

// A code past the table, or a negative one that the cast turns into a huge index, reads as "none".
// The returned view points at a string literal, so it stays valid for the whole run.
std::string_view KeyName(KeyCode key) {
    const auto i = static_cast<std::size_t>(key);
    return i < std::size(kNames) ? kNames[i] : "none";
}

// Letter case is ignored, and the aliases are tried before the table. "back" means Escape here,
// while "backspace" is found in the table.
std::optional<KeyCode> KeyFromName(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "return") return KeyCode::Return;
    if (lower == "shift") return KeyCode::LeftShift;
    if (lower == "ctrl") return KeyCode::LeftControl;
    if (lower == "back") return KeyCode::Escape;
    // Starts at 1 so that "none" is refused like an unknown name instead of giving entry 0.
    for (std::size_t i = 1; i < std::size(kNames); ++i) {
        if (kNames[i] == lower) return static_cast<KeyCode>(i);
    }
    return std::nullopt;
}

}  // namespace engine

#pragma once
// Private to the engine: the one reader of content descriptions, the JSON files that modules
// turn into their own objects (animator controllers, audio clips, mixers, sprite art,
// materials). A loader walks the parsed JSON, builds each child's JSON pointer with Child,
// and calls Fail at the first thing it rejects; ReadDescription turns that into one message,
//   "<file>:<line>:<column>: <pointer>: <what is wrong>"
// with the line and column of the value the pointer names ("(root)" for the whole
// document). A text that does not parse reads "<file>:<line>:<column>: <what is wrong>".
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/scene/content_files.h"

namespace engine::content {

// What Fail throws; only ReadDescription catches it.
struct DescriptionError {
    std::string pointer;
    std::string what;
};

// Rejects the value at `pointer`.
[[noreturn]] void Fail(std::string pointer, std::string what);

// The pointer of member `key` or element `index` of the value at `pointer`.
std::string Child(std::string_view pointer, std::string_view key);
std::string Child(std::string_view pointer, std::size_t index);

// One object of a description, whose keys must be among the allowed ones (an unknown key is
// most often a typo, so it is an error).
class DescriptionObject {
public:
    DescriptionObject(const Json& value, std::string pointer,
                      std::initializer_list<std::string_view> allowed);

    const Json& value() const { return value_; }
    const std::string& pointer() const { return pointer_; }
    std::string At(std::string_view key) const { return Child(pointer_, key); }

    const Json* Get(std::string_view key) const;
    bool Has(std::string_view key) const { return Get(key) != nullptr; }
    // The member, failing with "needs \"key\"" when it is absent.
    const Json& Require(std::string_view key) const;
    // A text member, `fallback` when absent.
    std::string Text(std::string_view key, std::string fallback) const;
    // A boolean member, `fallback` when absent.
    bool Flag(std::string_view key, bool fallback) const;

private:
    const Json& value_;
    std::string pointer_;
};

// Parses `text` and hands its root to `read`. False, with `error` (when given) set to the
// message above, when the text does not parse or `read` calls Fail; `shownName` is the file
// as messages show it ("Audio/Coin.json").
bool ReadDescription(std::string_view text, std::string_view shownName,
                     const std::function<void(const Json& root)>& read, std::string* error);

// The place in `text` (which must parse) of the value at `pointer`, or of the innermost value
// on its way that exists.
TextPlace PlaceOfPointer(std::string_view text, std::string_view pointer);

}  // namespace engine::content

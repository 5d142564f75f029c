#pragma once
// JSON text to and from records at run time: stored records, cached downloads, settings.
// A record is anything with `void VisitFields(FieldVisitor&)` (plain structs, strategy
// objects, components). The JSON forms of each field type are listed in json_io.h; in short:
// numbers, strings and booleans as themselves, vectors and colours as {"x":..} / {"r":..}
// objects, lists as arrays, nested records as objects, strategy objects as
// {"$type": "ClassName", ...}, enums by name when they have a name table.
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/object/fields.h"

namespace engine {

// Reads the JSON object `text` into the fields of `target`. Fields the text does not
// mention keep their values; keys the record does not have are ignored. Returns false when
// the text does not parse, is not an object, or has a value of the wrong type for a field;
// `error` (when given) then says where ("line 1, column 9: ..." or "/level/2: expected an
// integer, got string"). After a failure the fields read so far may have changed: use
// FromJson, which leaves the record untouched on failure.
bool ReadJsonInto(std::string_view text, RecordSlot& target, std::string* error = nullptr);

// The fields of `source` as one JSON object, in declaration order. Object references are
// written as null (they only mean something inside a scene or template file).
std::string WriteJson(RecordSlot& source, bool prettyPrint = false);

// Reads `text` into `out` (see ReadJsonInto). All or nothing: on failure `out` is left as it
// was and false is returned with the reason in `error`.
template <class R>
bool FromJson(std::string_view text, R& out, std::string* error = nullptr) {
    if constexpr (std::is_copy_assignable_v<R>) {
        R copy = out;
        detail::RecordSlotFor<R> slot(copy);
        if (!ReadJsonInto(text, slot, error)) return false;
        out = std::move(copy);
        return true;
    } else {
        // Objects with identity (components) cannot be staged in a copy.
        detail::RecordSlotFor<R> slot(out);
        return ReadJsonInto(text, slot, error);
    }
}

template <class R>
std::string ToJson(const R& record, bool prettyPrint = false) {
    // The writer only reads; VisitFields is non-const because the same declaration serves
    // the readers.
    detail::RecordSlotFor<R> slot(const_cast<R&>(record));
    return WriteJson(slot, prettyPrint);
}

}  // namespace engine

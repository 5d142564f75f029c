#pragma once
// JSON text to and from records at run time: stored records, cached downloads, settings.
// A record is anything with `void VisitFields(FieldVisitor&)` (plain structs, strategy
// objects, components). JSON forms of field types (read in every form listed, written in
// the first):
//   bool, numbers, strings   as themselves; integers also from integral floats ("3.0")
//   Vector2/3/4, Quaternion  {"x":..,"y":..[,"z"][,"w"]} or [x, y, ...]; a Vector3 may omit z
//   Vector2Int               {"x":..,"y":..} or [x, y]
//   Color                    {"r","g","b","a"} or [r, g, b(, a = 1)] or "#RRGGBB" / "#RRGGBBAA"
//   Color32                  {"r","g","b","a"} (0..255) or [r, g, b(, a = 255)] or hex
//   Rect                     {"x","y","width","height"} or [x, y, width, height]
//   AnimationCurve           {"keys": [{"time","value","inTangent","outTangent"} | [t, v(, in,
//   out)]],
//                             "preWrapMode", "postWrapMode"} or just the array of keys
//   Gradient                 {"mode": "Blend" | "Fixed", "colorKeys": [{"color", "time"}],
//                             "alphaKeys": [{"alpha", "time"}]}
//   enum                     its name when the enum has a name table (EnumText), else its number
//   record, list             an object of its fields; an array of elements
//   strategy object          {"$type": "ClassName", ...its fields} or null
//   object reference         {"ref": "#id"} or {"ref": "path"} inside template and scene files;
//                            {"template": "Resource/Path"}, a template's prototype (or its
//                            component of the field's type), anywhere
//   resource reference       "Resource/Path" or null
// null means no value: an empty string or list, no strategy, reference or resource; a record
// given null keeps its values.
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/object/object.h"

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

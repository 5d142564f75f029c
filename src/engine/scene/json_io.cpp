/*
 * Moves values between a JSON tree and the fields an object exposes through VisitFields, in both
 * directions. The reader keeps a stack of frames for the records, strategies and list elements it
 * is inside; a Visit call asks Field for its node and pointer, and a bad value is added to the
 * errors while reading goes on. The Values pass fills plain fields, sizes lists and creates
 * strategies; the other pass sets references between objects and must come later on the same
 * target. The writer keeps a stack of open containers, and Put adds finished values to the top
 * one.
 */
#include "engine/scene/json_io.h"

#include "engine/base/log.h"
#include "engine/scene/resources.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine::content {
namespace {

std::string Expected(std::string_view what, const Json& got) {
    return "expected " + std::string(what) + ", got " + TypeName(got);
}

// Tells two failures of FitsFloat apart: 1e39 is a number but too large for a float, while a
// string is not a number at all.
std::string ExpectedFloat(const Json& got) {
    return got.is_number() ? "out of range for a float: " + Brief(got) : Expected("a number", got);
}

// An integer from an integer, or from a float with no fractional part ("3.0" as written by
// tools that only know doubles). False when it does not fit [lo, hi].
bool ReadInteger(const Json& n, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    // This test must come first, because the library's is_number_integer is also true for unsigned
    // values, and reading one above the signed maximum as signed would change it. The lower bound
    // needs no check here: callers pass zero or less for lo.
    if (n.is_number_unsigned()) {
        const std::uint64_t u = n.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi)) return false;
        out = static_cast<std::int64_t>(u);
        return true;
    }
    if (n.is_number_integer()) {
        const std::int64_t i = n.get<std::int64_t>();
        if (i < lo || i > hi) return false;
        out = i;
        return true;
    }
    if (n.is_number_float()) {
        const double d = n.get<double>();
        // Rejects fractions instead of rounding them: 3.0 is taken as 3 and 3.5 fails.
        if (!std::isfinite(d) || d != std::trunc(d)) return false;
        // 2^63 and beyond do not fit even before the range check.
        if (std::fabs(d) >= 9.2e18 || d < static_cast<double>(lo) || d > static_cast<double>(hi)) {
            return false;
        }
        // The cast is defined because the magnitude is below 9.2e18 and so below 2^63, which is
        // about 9.223e18. The rounded double form of the largest 64-bit integer would not be a
        // tight enough bound on its own.
        out = static_cast<std::int64_t>(d);
        return true;
    }
    return false;
}

// Reads up to `count` floats named by `names` from an object ({"x":..}) or an array ([..]).
// Absent object keys keep their values; an array needs at least `minCount` elements.
bool ReadFloats(const Json& n, const char* const* names, int count, int minCount, float* out,
                std::string& what) {
    if (n.is_array()) {
        if (n.size() < static_cast<std::size_t>(minCount) ||
            n.size() > static_cast<std::size_t>(count)) {
            // With a minimum of 2 and a count of 3, four elements give "expected an array of 2 to
            // 3 numbers, got 4 elements".
            what = "expected an array of " + std::to_string(minCount) +
                   (minCount == count ? "" : " to " + std::to_string(count)) + " numbers, got " +
                   std::to_string(n.size()) + " elements";
            return false;
        }
        // Every element is checked before the first is stored, so a failure leaves out as it was.
        // The object branch below works in the same two steps.
        for (std::size_t i = 0; i < n.size(); ++i) {
            if (!FitsFloat(n[i])) {
                what = "element " + std::to_string(i) + ": " + ExpectedFloat(n[i]);
                return false;
            }
        }
        for (std::size_t i = 0; i < n.size(); ++i) out[i] = n[i].get<float>();
        return true;
    }
    if (n.is_object()) {
        // The minimum applies to arrays alone; even an empty object is accepted and changes
        // nothing. A key that is present with null fails, as null is not a number. Keys outside
        // names are ignored here without a warning.
        for (int i = 0; i < count; ++i) {
            auto it = n.find(names[i]);
            if (it != n.end() && !FitsFloat(*it)) {
                what = Quoted(names[i]) + ": " + ExpectedFloat(*it);
                return false;
            }
        }
        for (int i = 0; i < count; ++i) {
            auto it = n.find(names[i]);
            if (it != n.end()) out[i] = it->get<float>();
        }
        return true;
    }
    what = Expected("an object or an array of numbers", n);
    return false;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA" as four bytes (alpha 255 when absent).
bool ReadHexColor(std::string_view s, std::uint8_t out[4]) {
    // Only lengths 7 and 9 pass, so the digits come in whole pairs and s[i + 1] below stays in
    // range.
    if (s.empty() || s.front() != '#' || (s.size() != 7 && s.size() != 9)) return false;
    out[3] = 255;
    // i steps over digit pairs while k counts bytes: "#FF8000" gives 255, 128, 0 and keeps the
    // alpha of 255 set above. A bad digit can leave out partly written, so callers use it only on
    // success.
    for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[k] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

struct WrapName {
    std::string_view name;
    WrapMode mode;
};
// Serves both directions: the reader looks names up here and the writer takes names from here, so
// a mode added to the table can be read and written at once.
constexpr WrapName kWrapNames[] = {
    {"Default", WrapMode::Default},   {"Clamp", WrapMode::Clamp},
    {"Once", WrapMode::Once},         {"Loop", WrapMode::Loop},
    {"PingPong", WrapMode::PingPong}, {"ClampForever", WrapMode::ClampForever}};

bool ReadWrapMode(const Json& n, WrapMode& out) {
    if (n.is_string()) {
        for (const WrapName& w : kWrapNames) {
            if (n.get_ref<const std::string&>() == w.name) {
                out = w.mode;
                return true;
            }
        }
        return false;
    }
    std::int64_t v = 0;
    // Passing the range check is not enough; the number must also equal the value of a mode in the
    // table.
    if (!ReadInteger(n, 0, 8, v)) return false;
    for (const WrapName& w : kWrapNames) {
        if (static_cast<std::int64_t>(w.mode) == v) {
            out = w.mode;
            return true;
        }
    }
    return false;
}

// A mode that is not in the table is written as "Clamp", so the output is a name that ReadWrapMode
// accepts.
std::string_view WrapModeName(WrapMode mode) {
    for (const WrapName& w : kWrapNames) {
        if (w.mode == mode) return w.name;
    }
    return "Clamp";
}

// The position of a name is also the array index it stands for, so the order in these tables is
// part of the file format. Shorter vectors use the first two or three names of kXyzw.
constexpr const char* kXyzw[] = {"x", "y", "z", "w"};
constexpr const char* kRgba[] = {"r", "g", "b", "a"};
constexpr const char* kRect[] = {"x", "y", "width", "height"};
constexpr const char* kKey[] = {"time", "value", "inTangent", "outTangent"};

bool ReadColor(const Json& n, Color& v, std::string& what) {
    if (n.is_string()) {
        std::uint8_t bytes[4];
        if (!ReadHexColor(n.get_ref<const std::string&>(), bytes)) {
            what = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " +
                   Quoted(n.get_ref<const std::string&>());
            return false;
        }
        v = Color(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
        return true;
    }
    // The starting alpha depends on the form: [1, 0, 0] gives an opaque colour, while {"r": 1}
    // keeps the current green, blue and alpha.
    float c[4] = {v.r, v.g, v.b, n.is_array() ? 1.0f : v.a};
    if (!ReadFloats(n, kRgba, 4, 3, c, what)) return false;
    v = Color(c[0], c[1], c[2], c[3]);
    return true;
}

}  // namespace

Json FloatValue(float v) {
    if (!std::isfinite(v)) return nullptr;  // JSON has no infinity or NaN
    char buffer[32];
    // Goes through the shortest decimal text that reads back as the same float, so 0.1f is stored
    // as the double 0.1. A plain widening would be written as 0.10000000149011612. to_chars adds
    // no terminator, hence the string built from its end pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::strtod(std::string(buffer, result.ptr).c_str(), nullptr);
}

// ---- reader

JsonReader::JsonReader(const Json& node, std::string pointer, Pass pass) : pass_(pass) {
    // The root frame stays at the bottom of the stack for the reader's whole life. Frames point at
    // JSON nodes and do not own them, so the document must outlive the reader.
    frames_.push_back(Frame{&node, nullptr, std::move(pointer), {}});
}

void JsonReader::ReadRoot(RecordSlot& target) {
    // Used only until VisitFields starts, since nested values add entries to frames_ and may move
    // the ones already there.
    const Frame& root = frames_.front();
    if (!root.object->is_object()) {
        Fail(root.pointer, Expected("an object", *root.object));
        return;
    }
    target.VisitFields(*this);
    FinishFrame();
}

// Records the error and returns, so the visit goes on with the next field and one read can report
// several problems. Callers must look at errors() to learn whether the read succeeded.
void JsonReader::Fail(const std::string& pointer, std::string what) {
    errors_.push_back((pointer.empty() ? std::string("(root)") : pointer) + ": " + std::move(what));
}

// Finds the node for a field of the current frame and sets pointer to its place for messages. Null
// means that the text does not mention the field, and the Visit methods then leave the value
// alone.
const Json* JsonReader::Field(std::string_view name, std::string& pointer) {
    Frame& f = frames_.back();
    // In a list element's frame the value is visited without a name. Taking the element clears it,
    // so a second unnamed visit in the same frame finds nothing.
    if (name.empty() && f.element) {
        pointer = f.pointer;
        return std::exchange(f.element, nullptr);
    }
    if (!f.object) return nullptr;
    pointer = f.pointer + "/" + PointerToken(name);
    // Noted even when the key is absent from the JSON. It is the list of names the record knows,
    // which FinishFrame compares with the keys in the file.
    if (reportUnknown_) f.seenKeys.emplace_back(name);
    auto it = f.object->find(name);
    return it == f.object->end() ? nullptr : &*it;
}

// Must run while the frame is still on top, after all its fields were visited. Limiting it to the
// Values pass keeps a second pass over the same JSON from repeating the warnings.
void JsonReader::FinishFrame() {
    const Frame& f = frames_.back();
    if (!reportUnknown_ || !ValuesPass() || !f.object || !f.object->is_object()) return;
    for (auto it = f.object->begin(); it != f.object->end(); ++it) {
        const std::string& key = it.key();
        // Keys starting with "$", such as "$type", are addressed to the reader and not to a field.
        if (!key.empty() && key.front() == '$') continue;
        if (std::find(f.seenKeys.begin(), f.seenKeys.end(), key) == f.seenKeys.end()) {
            warnings_.push_back(f.pointer + "/" + PointerToken(key) + ": unknown field, ignored");
        }
    }
}

// Reads a nested object in a frame of its own. Callers give either a record or a strategy and null
// for the other. The push and pop must stay paired, or later fields would be looked up in the
// wrong object.
void JsonReader::Descend(const Json& object, std::string pointer, RecordSlot* record,
                         Strategy* strategy) {
    frames_.push_back(Frame{&object, nullptr, std::move(pointer), {}});
    if (record) record->VisitFields(*this);
    if (strategy) strategy->VisitFields(*this);
    FinishFrame();
    frames_.pop_back();
}

// The pattern of the plain value visitors: find the node, leave the field alone if it is absent or
// this is not the Values pass, check the type, then assign. A value that fails its check leaves
// the field unchanged.
void JsonReader::VisitBool(std::string_view name, bool& v) {
    std::string p;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    if (!n->is_boolean()) return Fail(p, Expected("true or false", *n));
    v = n->get<bool>();
}

void JsonReader::VisitInt32(std::string_view name, std::int32_t& v) {
    std::string p;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    std::int64_t i = 0;
    if (!ReadInteger(*n, std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max(), i)) {
        // A number of the wrong size or with a fraction is shown itself, as in "expected a 32-bit
        // integer, got 2147483648"; for other values the type says more.
        return Fail(p, n->is_number() ? "expected a 32-bit integer, got " + Brief(*n)
                                      : Expected("an integer", *n));
    }
    v = static_cast<std::int32_t>(i);
}

void JsonReader::VisitInt64(std::string_view name, std::int64_t& v) {
    std::string p;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    std::int64_t i = 0;
    if (!ReadInteger(*n, std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::int64_t>::max(), i)) {
        return Fail(p, n->is_number() ? "expected a 64-bit integer, got " + Brief(*n)
                                      : Expected("an integer", *n));
    }
    v = i;
}

void JsonReader::VisitFloat(std::string_view name, float& v) {
    std::string p;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    // Checked before the conversion, because converting a double beyond the float range is
    // undefined.
    if (!FitsFloat(*n)) return Fail(p, ExpectedFloat(*n));
    v = n->get<float>();
}

void JsonReader::VisitDouble(std::string_view name, double& v) {
    std::string p;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    if (!n->is_number()) return Fail(p, Expected("a number", *n));
    v = n->get<double>();
}

void JsonReader::VisitString(std::string_view name, std::string& v) {
    std::string p;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    if (n->is_null()) {
        v.clear();  // a text with no value, as writers in languages with null strings put it
        return;
    }
    if (!n->is_string()) return Fail(p, Expected("a string", *n));
    v = n->get<std::string>();
}

void JsonReader::VisitVector2(std::string_view name, Vector2& v) {
    std::string p, what;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    // Starts from the current values so that an object may name just some parts: {"x": 5} read
    // into (1, 2) gives (5, 2). An array must have both.
    float f[2] = {v.x, v.y};
    if (!ReadFloats(*n, kXyzw, 2, 2, f, what)) return Fail(p, what);
    v = Vector2(f[0], f[1]);
}

void JsonReader::VisitVector2Int(std::string_view name, Vector2Int& v) {
    std::string p;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    // Read as 64-bit integers and held to the 32-bit range, so the casts at the end lose nothing.
    // If either part fails, the vector keeps both old values.
    std::int64_t xy[2] = {v.x, v.y};
    const auto read = [&](const Json& e, std::int64_t& out) {
        return ReadInteger(e, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max(), out);
    };
    bool ok = false;
    if (n->is_array()) {
        // The size test comes first, so the two elements are known to exist when they are indexed.
        ok = n->size() == 2 && read((*n)[0], xy[0]) && read((*n)[1], xy[1]);
    } else if (n->is_object()) {
        ok = true;
        for (int i = 0; i < 2 && ok; ++i) {
            auto it = n->find(kXyzw[i]);
            if (it != n->end()) ok = read(*it, xy[i]);
        }
    }
    if (!ok) return Fail(p, "expected {\"x\": int, \"y\": int} or [x, y], got " + Brief(*n));
    v = Vector2Int(static_cast<int>(xy[0]), static_cast<int>(xy[1]));
}

void JsonReader::VisitVector3(std::string_view name, Vector3& v) {
    std::string p, what;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    // [1, 2] means z is 0, whatever it was before, while {"x": 1, "y": 2} keeps the old z.
    float f[3] = {v.x, v.y, n->is_array() ? 0.0f : v.z};
    if (!ReadFloats(*n, kXyzw, 3, 2, f, what)) return Fail(p, what);
    v = Vector3(f[0], f[1], f[2]);
}

void JsonReader::VisitVector4(std::string_view name, Vector4& v) {
    std::string p, what;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    float f[4] = {v.x, v.y, v.z, v.w};
    if (!ReadFloats(*n, kXyzw, 4, 4, f, what)) return Fail(p, what);
    v = Vector4(f[0], f[1], f[2], f[3]);
}

void JsonReader::VisitQuaternion(std::string_view name, Quaternion& v) {
    std::string p, what;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    float f[4] = {v.x, v.y, v.z, v.w};
    if (!ReadFloats(*n, kXyzw, 4, 4, f, what)) return Fail(p, what);
    v = Quaternion(f[0], f[1], f[2], f[3]);
}

void JsonReader::VisitColor(std::string_view name, Color& v) {
    std::string p, what;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    if (!ReadColor(*n, v, what)) Fail(p, what);
}

void JsonReader::VisitColor32(std::string_view name, Color32& v) {
    std::string p;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    // A working copy: the parsing below may fill it partly before it fails, and the field is
    // assigned only when all of it was good.
    std::uint8_t bytes[4] = {v.r, v.g, v.b, v.a};
    bool ok = false;
    if (n->is_string()) {
        ok = ReadHexColor(n->get_ref<const std::string&>(), bytes);
    } else if (n->is_array() && (n->size() == 3 || n->size() == 4)) {
        // An array of three bytes means opaque, so [255, 128, 0] gets alpha 255. The object form
        // keeps the current alpha unless it names "a".
        bytes[3] = 255;
        ok = true;
        for (std::size_t i = 0; i < n->size() && ok; ++i) {
            std::int64_t b = 0;
            // The range is checked before the cast to a byte, so 300 is an error and does not wrap
            // round to 44.
            ok = ReadInteger((*n)[i], 0, 255, b);
            bytes[i] = static_cast<std::uint8_t>(b);
        }
    } else if (n->is_object()) {
        ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            auto it = n->find(kRgba[i]);
            if (it == n->end()) continue;
            std::int64_t b = 0;
            ok = ReadInteger(*it, 0, 255, b);
            bytes[i] = static_cast<std::uint8_t>(b);
        }
    }
    if (!ok)
        return Fail(p, "expected a colour of bytes 0..255 or \"#RRGGBB(AA)\", got " + Brief(*n));
    v = Color32(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void JsonReader::VisitRect(std::string_view name, Rect& v) {
    std::string p, what;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    float f[4] = {v.x, v.y, v.width, v.height};
    if (!ReadFloats(*n, kRect, 4, 4, f, what)) return Fail(p, what);
    v = Rect(f[0], f[1], f[2], f[3]);
}

void JsonReader::VisitCurve(std::string_view name, AnimationCurve& v) {
    std::string p, what;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    // Points at the node itself for the short form, a bare array. For the object form it becomes
    // the "keys" member or null, and the comparison with n further down picks the matching error
    // pointer.
    const Json* keys = n;
    // Everything is gathered in locals and stored at the end, so a bad mode or key leaves the
    // whole curve as it was.
    WrapMode pre = v.preWrapMode, post = v.postWrapMode;
    if (n->is_object()) {
        auto k = n->find("keys");
        keys = k == n->end() ? nullptr : &*k;
        for (auto [key, mode] :
             {std::pair{"preWrapMode", &pre}, std::pair{"postWrapMode", &post}}) {
            auto it = n->find(key);
            if (it != n->end() && !ReadWrapMode(*it, *mode)) {
                return Fail(p + "/" + key, "unknown wrap mode " + Brief(*it));
            }
        }
    }
    std::vector<Keyframe> frames;
    if (keys) {
        if (!keys->is_array()) return Fail(p, Expected("an array of keys", *keys));
        for (std::size_t i = 0; i < keys->size(); ++i) {
            // Tangents that are not given are 0: [0.5, 2] is a key at time 0.5 with value 2 and
            // flat tangents. In the object form a missing time or value is 0 as well.
            float f[4] = {0, 0, 0, 0};
            if (!ReadFloats((*keys)[i], kKey, 4, 2, f, what)) {
                return Fail(p + (keys == n ? "" : "/keys") + "/" + std::to_string(i), what);
            }
            frames.emplace_back(f[0], f[1], f[2], f[3]);
        }
        // Skipped when an object has no "keys", so a file can change just the wrap modes. An empty
        // array does replace the keys, with none.
        v.SetKeys(frames);
    }
    v.preWrapMode = pre;
    v.postWrapMode = post;
}

void JsonReader::VisitGradient(std::string_view name, Gradient& v) {
    std::string p, what;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    if (!n->is_object()) return Fail(p, Expected("an object", *n));
    // Starts from the gradient's present state; a part the object does not mention is handed back
    // unchanged at the end.
    std::vector<GradientColorKey> colors = v.colorKeys();
    std::vector<GradientAlphaKey> alphas = v.alphaKeys();
    GradientMode mode = v.mode;
    if (auto it = n->find("mode"); it != n->end()) {
        // The numbers 0 and 1 are accepted beside the names.
        if (*it == "Blend" || *it == 0) {
            mode = GradientMode::Blend;
        } else if (*it == "Fixed" || *it == 1) {
            mode = GradientMode::Fixed;
        } else {
            return Fail(p + "/mode", "expected \"Blend\" or \"Fixed\", got " + Brief(*it));
        }
    }
    if (auto it = n->find("colorKeys"); it != n->end()) {
        if (!it->is_array()) return Fail(p + "/colorKeys", Expected("an array", *it));
        // A given list replaces the old keys as a whole; keys are not merged by position or time.
        colors.clear();
        for (std::size_t i = 0; i < it->size(); ++i) {
            const Json& k = (*it)[i];
            const std::string kp = p + "/colorKeys/" + std::to_string(i);
            GradientColorKey key;
            if (!k.is_object()) return Fail(kp, Expected("an object", k));
            if (auto c = k.find("color"); c != k.end() && !ReadColor(*c, key.color, what)) {
                return Fail(kp + "/color", what);
            }
            if (auto t = k.find("time"); t != k.end()) {
                if (!FitsFloat(*t)) return Fail(kp + "/time", ExpectedFloat(*t));
                key.time = t->get<float>();
            }
            colors.push_back(key);
        }
    }
    if (auto it = n->find("alphaKeys"); it != n->end()) {
        if (!it->is_array()) return Fail(p + "/alphaKeys", Expected("an array", *it));
        alphas.clear();
        constexpr const char* kAlpha[] = {"alpha", "time"};
        for (std::size_t i = 0; i < it->size(); ++i) {
            // An object that leaves out a part gets alpha 1 or time 0. The array form needs both,
            // in the order alpha, time.
            float f[2] = {1.0f, 0.0f};
            if (!ReadFloats((*it)[i], kAlpha, 2, 2, f, what)) {
                return Fail(p + "/alphaKeys/" + std::to_string(i), what);
            }
            alphas.emplace_back(f[0], f[1]);
        }
    }
    // Reached only when every part was read, so an error above leaves the gradient untouched.
    v.SetKeys(colors, alphas);
    v.mode = mode;
}

void JsonReader::VisitEnum(std::string_view name, EnumSlot& slot) {
    std::string p;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    const auto names = slot.Names();
    if (n->is_string()) {
        const std::string& s = n->get_ref<const std::string&>();
        for (const EnumFieldName& e : names) {
            if (e.name == s) {
                slot.Set(e.value);
                return;
            }
        }
        // Lists the accepted names in the message. An enum without a name table has none, and the
        // message then says that it takes numbers.
        std::string known;
        for (const EnumFieldName& e : names) {
            known += (known.empty() ? "" : ", ") + std::string(e.name);
        }
        return Fail(p,
                    "unknown value " + Quoted(s) +
                        (known.empty() ? " (this enum takes numbers)" : " (one of " + known + ")"));
    }
    // A number is not compared with the named values, so a combination of flags or a value without
    // a name can be read back as the writer puts it.
    std::int64_t i = 0;
    if (!ReadInteger(*n, std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::int64_t>::max(), i)) {
        return Fail(p, Expected("a name or an integer", *n));
    }
    slot.Set(i);
}

void JsonReader::VisitObjectRef(std::string_view name, ObjectRefSlot& slot) {
    std::string p;
    const Json* n = Field(name, p);
    if (!n) return;
    // {"template": path} names a template's prototype, which needs no other object of the
    // file: it is read with the values (so data assets can hold one too).
    auto templ = n->is_object() ? n->find("template") : n->end();
    const bool isTemplate = n->is_object() && templ != n->end();
    // Splits the work: the Values pass takes only the template form, and the other pass takes
    // everything else, null included. A field is therefore handled in exactly one of the two, and
    // its errors appear once.
    if (ValuesPass() != isTemplate) return;
    if (isTemplate) {
        if (!templ->is_string()) return Fail(p + "/template", Expected("a resource path", *templ));
        const std::string& path = templ->get_ref<const std::string&>();
        // Loads the template during the read, so a template that cannot be loaded is reported as
        // an error of this field.
        GameObject* prototype = Resources::Load<GameObject>(path);
        if (!prototype) return Fail(p, "template " + Quoted(path) + " could not be loaded");
        if (!slot.Set(prototype)) {
            return Fail(p, "template " + Quoted(path) + " does not fit this field");
        }
        return;
    }
    if (n->is_null()) {
        slot.Set(nullptr);
        return;
    }
    auto ref = n->is_object() ? n->find("ref") : n->end();
    if (!n->is_object() || ref == n->end() || !ref->is_string()) {
        return Fail(p,
                    "expected {\"ref\": \"path/inside\"}, {\"ref\": \"#id\"}, "
                    "{\"template\": \"Resource/Path\"} or null, got " +
                        Brief(*n));
    }
    const std::string& text = ref->get_ref<const std::string&>();
    // Null needs no lookup and has already been dealt with, so a reader without a resolver fails
    // only on a real reference.
    if (!resolver_) return Fail(p, "object references cannot be resolved here");
    std::string error;
    Object* target = resolver_(text, error);
    // The resolver's own explanation is preferred; the general message is used when it gave none.
    if (!target) return Fail(p, error.empty() ? "nothing found for " + Quoted(text) : error);
    // Set can refuse an object, for example "#id" naming one of another type. The message gives
    // the type and name of what was found, so the wrong reference can be recognised.
    if (!slot.Set(target)) {
        return Fail(p, Quoted(text) + " (" + std::string(target->TypeName()) + " \"" +
                           target->name() + "\") does not fit this field");
    }
}

void JsonReader::VisitResource(std::string_view name, ResourceSlot& slot) {
    std::string p;
    const Json* n = Field(name, p);
    if (!n || !ValuesPass()) return;
    if (n->is_null()) {
        // Null becomes the empty path, which the writer turns back into null.
        slot.SetPath({});
        return;
    }
    if (!n->is_string()) return Fail(p, Expected("a resource path", *n));
    slot.SetPath(n->get_ref<const std::string&>());
}

void JsonReader::VisitRecord(std::string_view name, RecordSlot& slot) {
    std::string p;
    const Json* n = Field(name, p);
    if (!n || n->is_null()) return;  // a record is a value here: null leaves it as it is
    if (!n->is_object()) {
        // Both passes come through here, but a wrong type is reported in the Values pass alone so
        // that it does not appear twice. The same holds for lists.
        if (ValuesPass()) Fail(p, Expected("an object", *n));
        return;
    }
    Descend(*n, p, &slot, nullptr);
}

void JsonReader::VisitList(std::string_view name, ListSlot& slot) {
    std::string p;
    const Json* n = Field(name, p);
    if (!n) return;
    if (n->is_null()) {
        if (ValuesPass()) slot.Resize(0);  // no list is an empty list
        return;
    }
    if (!n->is_array()) {
        if (ValuesPass()) Fail(p, Expected("an array", *n));
        return;
    }
    // Only the Values pass sets the length. Resizing again in the later pass could disturb
    // elements that are already filled.
    if (ValuesPass()) slot.Resize(n->size());
    // Takes the smaller size, so a slot whose length differs from the JSON array is not indexed
    // past the end of either.
    const std::size_t count = std::min(slot.Size(), n->size());
    for (std::size_t i = 0; i < count; ++i) {
        // An element has no name, so its frame carries the node in the element place and no
        // object. Field hands it to the first unnamed visit.
        frames_.push_back(Frame{nullptr, &(*n)[i], p + "/" + std::to_string(i), {}});
        slot.VisitElement(*this, i);
        frames_.pop_back();
    }
}

void JsonReader::VisitStrategy(std::string_view name, StrategySlot& slot) {
    std::string p;
    const Json* n = Field(name, p);
    if (!n) return;
    if (!ValuesPass()) {
        // The later pass creates nothing; it goes into the object the Values pass put in the slot,
        // to set the references inside. Without such an object there is nothing to do.
        if (n->is_object() && slot.Get()) Descend(*n, p, nullptr, slot.Get());
        return;
    }
    if (n->is_null()) {
        slot.Set(nullptr);
        return;
    }
    if (!n->is_object()) return Fail(p, Expected("an object with \"$type\" or null", *n));
    auto tag = n->find("$type");
    if (tag != n->end()) {
        if (!tag->is_string()) return Fail(p + "/$type", Expected("a class name", *tag));
        const std::string& type = tag->get_ref<const std::string&>();
        // A "$type" makes a new object even if the slot already holds one of that class, so fields
        // the JSON leaves out have the new object's values and not the old ones.
        std::shared_ptr<Strategy> made = StrategyRegistry::Create(type);
        if (!made) return Fail(p + "/$type", "unknown class " + Quoted(type));
        if (!slot.Set(made))
            return Fail(p + "/$type", "class " + Quoted(type) + " does not fit this field");
    } else if (!slot.Get()) {
        return Fail(p, "a strategy object needs \"$type\": \"ClassName\"");
    }
    // The slot is asked again, because it may now hold the new object.
    Descend(*n, p, nullptr, slot.Get());
}

// ---- writer

JsonWriter::JsonWriter() : root_(Json::object()) {}

Json JsonWriter::WriteRoot(RecordSlot& source) {
    root_ = Json::object();
    // The stack points at the root while fields are visited and is cleared before the root is
    // moved out. Starting afresh each time lets one writer be used for several records.
    stack_.assign(1, &root_);
    source.VisitFields(*this);
    stack_.clear();
    return std::move(root_);
}

// Adds to the innermost open container. In a list the name is ignored and the order of calls gives
// the position; in an object a repeated name replaces the earlier value.
void JsonWriter::Put(std::string_view name, Json value) {
    Json& top = *stack_.back();
    if (top.is_array()) {
        top.push_back(std::move(value));
    } else {
        top[std::string(name)] = std::move(value);
    }
}

void JsonWriter::VisitBool(std::string_view name, bool& v) {
    Put(name, v);
}
void JsonWriter::VisitInt32(std::string_view name, std::int32_t& v) {
    Put(name, v);
}
void JsonWriter::VisitInt64(std::string_view name, std::int64_t& v) {
    Put(name, v);
}
void JsonWriter::VisitFloat(std::string_view name, float& v) {
    Put(name, FloatValue(v));
}
void JsonWriter::VisitDouble(std::string_view name, double& v) {
    // JSON cannot express infinity or NaN, so they are written as null. VisitDouble in the reader
    // rejects null, so such a field does not survive a round trip.
    Put(name, std::isfinite(v) ? Json(v) : Json(nullptr));
}
void JsonWriter::VisitString(std::string_view name, std::string& v) {
    Put(name, v);
}
void JsonWriter::VisitVector2(std::string_view name, Vector2& v) {
    // The braces build an object because every entry is a pair that starts with a string; the
    // fields are written in the order listed.
    Put(name, Json{{"x", FloatValue(v.x)}, {"y", FloatValue(v.y)}});
}
void JsonWriter::VisitVector2Int(std::string_view name, Vector2Int& v) {
    Put(name, Json{{"x", v.x}, {"y", v.y}});
}
void JsonWriter::VisitVector3(std::string_view name, Vector3& v) {
    Put(name, Json{{"x", FloatValue(v.x)}, {"y", FloatValue(v.y)}, {"z", FloatValue(v.z)}});
}
void JsonWriter::VisitVector4(std::string_view name, Vector4& v) {
    Put(name, Json{{"x", FloatValue(v.x)},
                   {"y", FloatValue(v.y)},
                   {"z", FloatValue(v.z)},
                   {"w", FloatValue(v.w)}});
}
void JsonWriter::VisitQuaternion(std::string_view name, Quaternion& v) {
    Put(name, Json{{"x", FloatValue(v.x)},
                   {"y", FloatValue(v.y)},
                   {"z", FloatValue(v.z)},
                   {"w", FloatValue(v.w)}});
}
void JsonWriter::VisitColor(std::string_view name, Color& v) {
    Put(name, Json{{"r", FloatValue(v.r)},
                   {"g", FloatValue(v.g)},
                   {"b", FloatValue(v.b)},
                   {"a", FloatValue(v.a)}});
}
void JsonWriter::VisitColor32(std::string_view name, Color32& v) {
    Put(name, Json{{"r", v.r}, {"g", v.g}, {"b", v.b}, {"a", v.a}});
}
void JsonWriter::VisitRect(std::string_view name, Rect& v) {
    Put(name, Json{{"x", FloatValue(v.x)},
                   {"y", FloatValue(v.y)},
                   {"width", FloatValue(v.width)},
                   {"height", FloatValue(v.height)}});
}
void JsonWriter::VisitCurve(std::string_view name, AnimationCurve& v) {
    Json keys = Json::array();
    for (const Keyframe& k : v.keys()) {
        keys.push_back(Json{{"time", FloatValue(k.time)},
                            {"value", FloatValue(k.value)},
                            {"inTangent", FloatValue(k.inTangent)},
                            {"outTangent", FloatValue(k.outTangent)}});
    }
    Put(name, Json{{"keys", std::move(keys)},
                   {"preWrapMode", WrapModeName(v.preWrapMode)},
                   {"postWrapMode", WrapModeName(v.postWrapMode)}});
}
void JsonWriter::VisitGradient(std::string_view name, Gradient& v) {
    Json colors = Json::array(), alphas = Json::array();
    for (const GradientColorKey& k : v.colorKeys()) {
        const Color& c = k.color;
        colors.push_back(Json{{"color", Json{{"r", FloatValue(c.r)},
                                             {"g", FloatValue(c.g)},
                                             {"b", FloatValue(c.b)},
                                             {"a", FloatValue(c.a)}}},
                              {"time", FloatValue(k.time)}});
    }
    for (const GradientAlphaKey& k : v.alphaKeys()) {
        alphas.push_back(Json{{"alpha", FloatValue(k.alpha)}, {"time", FloatValue(k.time)}});
    }
    // Any mode other than Fixed is written as "Blend", so the reader knows the name.
    Put(name, Json{{"mode", v.mode == GradientMode::Fixed ? "Fixed" : "Blend"},
                   {"colorKeys", std::move(colors)},
                   {"alphaKeys", std::move(alphas)}});
}
void JsonWriter::VisitEnum(std::string_view name, EnumSlot& slot) {
    // A value with a name of its own is written by that name; any other (a flags
    // combination, an undeclared value) as its number, which the reader takes too.
    const std::int64_t value = slot.Get();
    // The first entry with this value wins when several names share it.
    for (const EnumFieldName& e : slot.Names()) {
        if (e.value == value) {
            Put(name, std::string(e.name));
            return;
        }
    }
    Put(name, value);
}
// References between objects only mean something inside a template or scene file; a record
// written on its own has nothing to name them by.
void JsonWriter::VisitObjectRef(std::string_view name, ObjectRefSlot&) {
    Put(name, nullptr);
}
void JsonWriter::VisitResource(std::string_view name, ResourceSlot& slot) {
    const std::string path = slot.GetPath();
    Put(name, path.empty() ? Json(nullptr) : Json(path));
}
void JsonWriter::VisitRecord(std::string_view name, RecordSlot& slot) {
    // The child is a local that the stack points to while its fields are written. It must be
    // popped before Put, or Put would add the child to itself and not to its parent.
    Json child = Json::object();
    stack_.push_back(&child);
    slot.VisitFields(*this);
    stack_.pop_back();
    Put(name, std::move(child));
}
void JsonWriter::VisitList(std::string_view name, ListSlot& slot) {
    // The same steps with an array on top, which makes Put append each element. An empty list is
    // written as [] and not as null.
    Json child = Json::array();
    stack_.push_back(&child);
    for (std::size_t i = 0; i < slot.Size(); ++i) slot.VisitElement(*this, i);
    stack_.pop_back();
    Put(name, std::move(child));
}
void JsonWriter::VisitStrategy(std::string_view name, StrategySlot& slot) {
    Strategy* s = slot.Get();
    if (!s) {
        Put(name, nullptr);
        return;
    }
    // The class name goes in before the fields so that "$type" is the first key. The reader needs
    // it to create the right class before it reads the rest.
    Json child = Json{{"$type", std::string(s->TypeName())}};
    stack_.push_back(&child);
    s->VisitFields(*this);
    stack_.pop_back();
    Put(name, std::move(child));
}

}  // namespace engine::content

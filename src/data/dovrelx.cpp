/*
 * Turns typed values into the ints and texts the preference store can hold, and turns them back.
 * Fixed-width arrays go through SetValue, which picks a Codec by element type, builds a type byte
 * plus payload and hands it to SaveBytes for Base64; GetValue walks the same path backwards. Bool
 * and text arrays have layouts of their own but share the type byte and the error logging. Single
 * vectors, rotations and colours travel as plain float arrays, while bools, 64-bit ints and dates
 * skip the byte coding. The only state shared between calls is the store itself, so each getter
 * must mirror its setter's layout exactly.
 */
#include "data/dovrelx.h"

#include <algorithm>
#include <bit>
#include <charconv>

#include "engine/prefs/prefs.h"

namespace Debug = engine::Debug;
using engine::Prefs;

namespace {

using ArrayType = DovrelX::ArrayType;

// The coded arrays are little-endian on every device. They are built and read with
// explicit shifts, so no per-call scratch is shared between codings.
void PutUint32(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first: 0x01020304 is appended as 04 03 02 01, whatever the byte order of the
    // device.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Copies the bit pattern instead of converting the number, so negative zero and infinities come
// back unchanged.
void PutFloat(std::vector<uint8_t>& out, float f) {
    PutUint32(out, std::bit_cast<uint32_t>(f));
}

// Does no bounds check: the caller must know that at + 4 does not pass the end. GetValue ensures
// this with its width test, GetBoolArray with its minimum size.
uint32_t ReadUint32(const std::vector<uint8_t>& in, size_t at) {
    uint32_t v = 0;
    // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more never lands
    // in the sign bit of an int.
    for (size_t i = 0; i < 4; ++i) v |= uint32_t{in[at + i]} << (8 * i);
    return v;
}
float ReadFloat(const std::vector<uint8_t>& in, size_t at) {
    return std::bit_cast<float>(ReadUint32(in, at));
}

// Joins two views, which have no operator+ of their own. It builds both stored key names and log
// messages.
std::string Key(std::string_view a, std::string_view b) {
    std::string k(a);
    k += b;
    return k;
}

// Only logs. The damaged value stays in the store, and the caller still has to return its own
// fallback.
void CorruptLog(std::string_view key) {
    Debug::LogError(Key("Corrupt preference file for ", key));
}

// The constant true becomes the result of SetValue and SetBoolArray; the text is in the store but
// not yet flushed.
bool SaveBytes(std::string_view key, const std::vector<uint8_t>& bytes) {
    Prefs::SetString(key, engine::Base64::Encode(bytes));
    return true;
}

// The decoded bytes of a present key; none (logged) when its text is not Base64.
std::optional<engine::Bytes> LoadBytes(std::string_view key) {
    // Callers test HasKey first. An empty but successful decode is passed on without a log, so
    // they must also check the size before touching the type byte.
    std::optional<engine::Bytes> bytes = engine::Base64::Decode(Prefs::GetString(key));
    if (!bytes) CorruptLog(key);
    return bytes;
}

// Per element type: its array type, component count and how components are read/written.
template <class T>
struct Codec;

// The general template is only declared, so an element type without a specialization fails to
// compile. In each specialization Put must append exactly 4 * components bytes and Get must read
// them in the same order, because GetValue advances by that width.
template <>
struct Codec<float> {
    static constexpr ArrayType type = ArrayType::Float;
    static constexpr size_t components = 1;
    static void Put(std::vector<uint8_t>& out, float v) { PutFloat(out, v); }
    static float Get(const std::vector<uint8_t>& in, size_t at) { return ReadFloat(in, at); }
};
// The casts through uint32_t keep the bits, so -1 is stored as FF FF FF FF and reads back as -1.
template <>
struct Codec<int32_t> {
    static constexpr ArrayType type = ArrayType::Int32;
    static constexpr size_t components = 1;
    static void Put(std::vector<uint8_t>& out, int32_t v) {
        PutUint32(out, static_cast<uint32_t>(v));
    }
    static int32_t Get(const std::vector<uint8_t>& in, size_t at) {
        return static_cast<int32_t>(ReadUint32(in, at));
    }
};
// Eight bytes per element: x at offset 0, y at offset 4.
template <>
struct Codec<engine::Vector2> {
    static constexpr ArrayType type = ArrayType::Vector2;
    static constexpr size_t components = 2;
    static void Put(std::vector<uint8_t>& out, engine::Vector2 v) {
        PutFloat(out, v.x);
        PutFloat(out, v.y);
    }
    static engine::Vector2 Get(const std::vector<uint8_t>& in, size_t at) {
        return {ReadFloat(in, at), ReadFloat(in, at + 4)};
    }
};
template <>
struct Codec<engine::Vector3> {
    static constexpr ArrayType type = ArrayType::Vector3;
    static constexpr size_t components = 3;
    static void Put(std::vector<uint8_t>& out, engine::Vector3 v) {
        PutFloat(out, v.x);
        PutFloat(out, v.y);
        PutFloat(out, v.z);
    }
    static engine::Vector3 Get(const std::vector<uint8_t>& in, size_t at) {
        return {ReadFloat(in, at), ReadFloat(in, at + 4), ReadFloat(in, at + 8)};
    }
};
// Has the same 16-byte width as Color, so only the type byte keeps a rotation array from being
// read as colours.
template <>
struct Codec<engine::Quaternion> {
    static constexpr ArrayType type = ArrayType::Quaternion;
    static constexpr size_t components = 4;
    static void Put(std::vector<uint8_t>& out, engine::Quaternion q) {
        PutFloat(out, q.x);
        PutFloat(out, q.y);
        PutFloat(out, q.z);
        PutFloat(out, q.w);
    }
    static engine::Quaternion Get(const std::vector<uint8_t>& in, size_t at) {
        return {ReadFloat(in, at), ReadFloat(in, at + 4), ReadFloat(in, at + 8),
                ReadFloat(in, at + 12)};
    }
};
// Components are stored as floats in the order r, g, b, a, without clamping or rounding to bytes.
template <>
struct Codec<engine::Color> {
    static constexpr ArrayType type = ArrayType::Color;
    static constexpr size_t components = 4;
    static void Put(std::vector<uint8_t>& out, engine::Color c) {
        PutFloat(out, c.r);
        PutFloat(out, c.g);
        PutFloat(out, c.b);
        PutFloat(out, c.a);
    }
    static engine::Color Get(const std::vector<uint8_t>& in, size_t at) {
        return {ReadFloat(in, at), ReadFloat(in, at + 4), ReadFloat(in, at + 8),
                ReadFloat(in, at + 12)};
    }
};

// An empty array still stores its type byte, so the key becomes present and later reads give an
// empty array, not the caller's defaults.
template <class T>
bool SetValue(std::string_view key, std::span<const T> array) {
    std::vector<uint8_t> bytes;
    // Exact final size: two Vector2 elements need 1 + 4 * 2 * 2 = 17 bytes.
    bytes.reserve(1 + 4 * Codec<T>::components * array.size());
    bytes.push_back(static_cast<uint8_t>(Codec<T>::type));
    for (const T& v : array) Codec<T>::Put(bytes, v);
    return SaveBytes(key, bytes);
}

// Checks run from the outside in: key present, text decodes, length fits, type matches. A failure
// at any of them gives an empty vector, and each one except an absent key is logged.
template <class T>
std::vector<T> GetValue(std::string_view key) {
    if (!Prefs::HasKey(key)) return {};
    const std::optional<engine::Bytes> bytes = LoadBytes(key);
    if (!bytes) return {};
    // For Vector3 the width is 12: 25 bytes hold two elements, while 20 bytes leave 19 % 12 = 7
    // over and are rejected. The emptiness test has to come first, since size() - 1 would wrap
    // around on zero bytes.
    const size_t width = 4 * Codec<T>::components;
    // An empty text decodes to no bytes at all, which has no type byte either.
    if (bytes->empty() || (bytes->size() - 1) % width != 0) {
        CorruptLog(key);
        return {};
    }
    // Runs after the length test, so a foreign array is named as the wrong type only if its length
    // happens to fit. One stored int (5 bytes) read as Vector2 is reported as corrupt instead.
    if ((*bytes)[0] != static_cast<uint8_t>(Codec<T>::type)) {
        Debug::LogError(std::string(key) + " is not a " +
                        std::string(DovrelX::ArrayTypeName(Codec<T>::type)) + " array");
        return {};
    }
    std::vector<T> out;
    out.reserve((bytes->size() - 1) / width);
    // Starts past the type byte. The payload is a whole number of widths, so the last Get ends
    // exactly at the end of the bytes.
    for (size_t at = 1; at < bytes->size(); at += width) out.push_back(Codec<T>::Get(*bytes, at));
    return out;
}

// The type of `read` selects the one-argument getter when a caller passes the address of an
// overloaded name. The defaults apply only to an absent key; a present but damaged one gives
// whatever `read` returns, an empty array.
template <class T>
std::vector<T> GetValueOrFill(std::string_view key, const T& defaultValue, int defaultSize,
                              std::vector<T> (*read)(std::string_view)) {
    if (Prefs::HasKey(key)) return read(key);
    // A negative size is raised to 0 before the cast; cast directly, -1 would become a huge
    // element count.
    return std::vector<T>(static_cast<size_t>(std::max(defaultSize, 0)), defaultValue);
}

// A decimal 64-bit number with an optional sign and surrounding blanks, as long.Parse reads.
std::optional<int64_t> ParseInt64(std::string_view text) {
    // The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage
    // return.
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // std::from_chars accepts a leading minus but not a plus, so a single plus is removed by hand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Catches blank text, a lone "+" and a doubled sign such as "++5".
    if (text.empty() || text.front() == '+') return std::nullopt;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The error code covers overflow and text without digits; the end test covers trailing
    // characters, as in "12x".
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// The views point at string literals, so they stay valid for the whole run.
std::string_view DovrelX::ArrayTypeName(ArrayType type) {
    switch (type) {
        case ArrayType::Float:
            return "Float";
        case ArrayType::Int32:
            return "Int32";
        case ArrayType::Bool:
            return "Bool";
        case ArrayType::String:
            return "String";
        case ArrayType::Vector2:
            return "Vector2";
        case ArrayType::Vector3:
            return "Vector3";
        case ArrayType::Quaternion:
            return "Quaternion";
        case ArrayType::Color:
            return "Color";
    }
    // Reached only for a value cast from a number that has no enumerator; the name is then empty.
    return {};
}

// ---- bool and long

bool DovrelX::SetBool(std::string_view name, bool value) {
    Prefs::SetInt(name, value ? 1 : 0);
    return true;
}

bool DovrelX::GetBool(std::string_view name) {
    return Prefs::GetInt(name) == 1;
}

bool DovrelX::GetBool(std::string_view name, bool defaultValue) {
    return Prefs::GetInt(name, defaultValue ? 1 : 0) == 1;
}

// Works on the unsigned form so the shift brings in zeros. 4294967301 (2^32 + 5) splits into low 5
// and high 1; -2 splits into low -2 and high -1.
void DovrelX::SplitLong(int64_t input, int32_t& lowBits, int32_t& highBits) {
    const auto bits = static_cast<uint64_t>(input);
    lowBits = static_cast<int32_t>(static_cast<uint32_t>(bits));
    highBits = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
}

void DovrelX::SetLong(std::string_view key, int64_t value) {
    int32_t low, high;
    SplitLong(value, low, high);
    // The suffixes are part of the stored format and must match those in GetLong. Both halves are
    // written even when one is 0, so no stale half of an earlier value remains.
    Prefs::SetInt(Key(key, "_lowBits"), low);
    Prefs::SetInt(Key(key, "_highBits"), high);
}

int64_t DovrelX::GetLong(std::string_view key) {
    return GetLong(key, 0);
}

int64_t DovrelX::GetLong(std::string_view key, int64_t defaultValue) {
    int32_t lowDefault, highDefault;
    // The default is split the same way as a stored value, so with both halves absent the join
    // below gives back exactly `defaultValue`.
    SplitLong(defaultValue, lowDefault, highDefault);
    const int32_t low = Prefs::GetInt(Key(key, "_lowBits"), lowDefault);
    const int32_t high = Prefs::GetInt(Key(key, "_highBits"), highDefault);
    // The low half passes through uint32_t before the join. Widened as a signed int, a low half of
    // -1 would fill the upper 32 bits with ones; this way low -1 and high 0 give 4294967295.
    const uint64_t bits =
        (uint64_t{static_cast<uint32_t>(high)} << 32) | static_cast<uint32_t>(low);
    return static_cast<int64_t>(bits);
}

// ---- dates

std::string DovrelX::DateText(engine::DateTime time) {
    // The text carries a minus sign when the top bit of the binary form is set; ParseInt64 reads
    // that back.
    return std::to_string(time.ToBinary());
}

// Has three ways to reach the default: text that is no number and a number that is no date are
// both logged, while 0 is taken silently as "no date stored".
engine::DateTime DovrelX::DecodeDate(std::string_view key, std::string_view text,
                                     engine::DateTime defaultValue) {
    const std::optional<int64_t> binary = ParseInt64(text);
    if (!binary) {
        Debug::LogError(Key("Stored date is not a number for ", key));
        return defaultValue;
    }
    // Must come before the conversion, because 0 is the marker GetDateTime supplies for an absent
    // key. A date whose binary form is 0 therefore also reads as the default.
    if (*binary == 0) return defaultValue;
    const std::optional<engine::DateTime> date = engine::DateTime::TryFromBinary(*binary);
    if (!date) {
        Debug::LogError(Key("Stored date is out of range for ", key));
        return defaultValue;
    }
    return *date;
}

bool DovrelX::SetDateTime(std::string_view key, engine::DateTime time) {
    Prefs::SetString(key, DateText(time));
    // Runs after the value is set, so the new date is part of what gets saved.
    return Prefs::Save();
}

engine::DateTime DovrelX::GetDateTime(std::string_view key, engine::DateTime defaultValue) {
    // The "0" makes an absent key take the silent path in DecodeDate; an empty text there would be
    // logged as an error.
    return DecodeDate(key, Prefs::GetString(key, "0"), defaultValue);
}

// ---- bool arrays

bool DovrelX::SetBoolArray(std::string_view key, const std::vector<bool>& array) {
    // Five bytes of type and count come first, then the bits rounded up to whole bytes: 10
    // elements take 5 + 2 = 7 bytes.
    const size_t n = array.size();
    std::vector<uint8_t> bytes;
    bytes.reserve((n + 7) / 8 + 5);
    bytes.push_back(static_cast<uint8_t>(ArrayType::Bool));
    PutUint32(bytes, static_cast<uint32_t>(n));
    // Appends the bit bytes as zeros, so the loop only has to set bits for true elements and the
    // spare bits of the last byte stay 0.
    bytes.resize((n + 7) / 8 + 5, 0);
    for (size_t i = 0; i < n; ++i) {
        // Element 9 goes to byte 5 + 1 = 6 as bit 1, mask 0x02.
        if (array[i]) bytes[5 + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    }
    return SaveBytes(key, bytes);
}

std::vector<bool> DovrelX::GetBoolArray(std::string_view key) {
    if (!Prefs::HasKey(key)) return {};
    const std::optional<engine::Bytes> bytes = LoadBytes(key);
    if (!bytes) return {};
    // The type byte and the count need five bytes. Passing this test also keeps the count read in
    // bounds and the size() - 5 below from wrapping.
    if (bytes->size() <= 4) {
        CorruptLog(key);
        return {};
    }
    if ((*bytes)[0] != static_cast<uint8_t>(ArrayType::Bool)) {
        Debug::LogError(Key(key, " is not a boolean array"));
        return {};
    }
    // The stored bits are cut or padded with false to the stored count. Padding is bounded
    // so that a damaged count cannot make a read allocate without limit.
    constexpr size_t kMaxPadding = size_t{1} << 16;
    const auto count = static_cast<int32_t>(ReadUint32(*bytes, 1));
    const size_t bitsStored = (bytes->size() - 5) * 8;
    // The sign is tested first, so the cast to size_t only sees counts of 0 or more. With 16 bits
    // stored, a count of 10 ignores six bits, 100 is padded with false, and 70000 exceeds the
    // 65536 limit and is rejected.
    if (count < 0 || static_cast<size_t>(count) > std::max(bitsStored, kMaxPadding)) {
        CorruptLog(key);
        return {};
    }
    std::vector<bool> out(static_cast<size_t>(count), false);
    // Stops at whichever ends first, the count or the stored bits; elements beyond the stored bits
    // keep the false they were created with.
    for (size_t i = 0; i < out.size() && i < bitsStored; ++i) {
        out[i] = ((*bytes)[5 + i / 8] >> (i % 8)) & 1;
    }
    return out;
}

// Follows the same rule as GetValueOrFill: a damaged array under a present key reads as empty, not
// as the defaults.
std::vector<bool> DovrelX::GetBoolArray(std::string_view key, bool defaultValue, int defaultSize) {
    if (Prefs::HasKey(key)) return GetBoolArray(key);
    return std::vector<bool>(static_cast<size_t>(std::max(defaultSize, 0)), defaultValue);
}

// ---- text arrays

bool DovrelX::SetStringArray(std::string_view key, std::span<const std::string> array) {
    std::vector<uint8_t> header;
    header.reserve(array.size() + 1);
    header.push_back(static_cast<uint8_t>(ArrayType::String));
    std::string joined;
    for (const std::string& element : array) {
        // Measured in UTF-16 units, not in bytes of the UTF-8 text: "é" is two bytes but one unit,
        // and a character outside the basic plane counts as two. The reader cuts by the same
        // measure.
        const size_t units = engine::Utf8::Utf16Length(element);
        if (units >= 256) {
            Debug::LogError(Key("Strings cannot be longer than 255 characters when setting ", key));
            // Leaves before anything is written, so an earlier value under the key survives.
            return false;
        }
        header.push_back(static_cast<uint8_t>(units));
        joined += element;
    }
    // {"ab", "c"} has the header bytes 03 02 01 and is stored as "AwIB|abc". Elements may contain
    // "|" themselves, because the Base64 alphabet does not and the reader splits at the first one.
    Prefs::SetString(key, engine::Base64::Encode(header) + "|" + joined);
    return true;
}

std::vector<std::string> DovrelX::GetStringArray(std::string_view key) {
    if (!Prefs::HasKey(key)) return {};
    const std::string stored = Prefs::GetString(key);
    // The header is Base64 (plain ASCII), so the byte position of the first "|" is also its
    // position in UTF-16 units. The shortest header (type byte only) takes four characters.
    const size_t bar = stored.find('|');
    if (bar == std::string::npos || bar < 4) {
        CorruptLog(key);
        return {};
    }
    const std::optional<engine::Bytes> header =
        engine::Base64::Decode(std::string_view(stored).substr(0, bar));
    if (!header || header->empty()) {
        CorruptLog(key);
        return {};
    }
    if ((*header)[0] != static_cast<uint8_t>(ArrayType::String)) {
        Debug::LogError(Key(key, " is not a string array"));
        return {};
    }
    // Lengths count UTF-16 units, so the elements are cut from the UTF-16 form of the text.
    const std::u16string rest = engine::Utf8::ToUtf16(std::string_view(stored).substr(bar + 1));
    std::vector<std::string> out;
    out.reserve(header->size() - 1);
    // Running position in UTF-16 units; each length byte of the header moves it on by one element.
    size_t at = 0;
    for (size_t i = 1; i < header->size(); ++i) {
        const size_t length = (*header)[i];
        // Lengths that run past the text discard the elements already cut too, so callers get the
        // whole array or an empty one. Text left over after the last element is ignored without a
        // log.
        if (at + length > rest.size()) {
            CorruptLog(key);
            return {};
        }
        out.push_back(engine::Utf8::FromUtf16(std::u16string_view(rest).substr(at, length)));
        at += length;
    }
    return out;
}

std::vector<std::string> DovrelX::GetStringArray(std::string_view key,
                                                 const std::string& defaultValue, int defaultSize) {
    // std::string has no Codec, but GetValueOrFill needs none, since all decoding happens in the
    // getter passed to it.
    return GetValueOrFill<std::string>(key, defaultValue, defaultSize, &DovrelX::GetStringArray);
}

// ---- fixed-width arrays

bool DovrelX::SetIntArray(std::string_view key, std::span<const int32_t> array) {
    // The element type is deduced from the span and selects the Codec, and with it the type byte.
    // The other fixed-width setters work the same way.
    return SetValue(key, array);
}
bool DovrelX::SetFloatArray(std::string_view key, std::span<const float> array) {
    return SetValue(key, array);
}
bool DovrelX::SetVector2Array(std::string_view key, std::span<const engine::Vector2> array) {
    return SetValue(key, array);
}
bool DovrelX::SetVector3Array(std::string_view key, std::span<const engine::Vector3> array) {
    return SetValue(key, array);
}
bool DovrelX::SetQuaternionArray(std::string_view key, std::span<const engine::Quaternion> array) {
    return SetValue(key, array);
}
bool DovrelX::SetColorArray(std::string_view key, std::span<const engine::Color> array) {
    return SetValue(key, array);
}

std::vector<int32_t> DovrelX::GetIntArray(std::string_view key) {
    // The element type appears only in the return type, so it cannot be deduced and has to be
    // named here and in the getters that follow.
    return GetValue<int32_t>(key);
}
std::vector<float> DovrelX::GetFloatArray(std::string_view key) {
    return GetValue<float>(key);
}
std::vector<engine::Vector2> DovrelX::GetVector2Array(std::string_view key) {
    return GetValue<engine::Vector2>(key);
}
std::vector<engine::Vector3> DovrelX::GetVector3Array(std::string_view key) {
    return GetValue<engine::Vector3>(key);
}
std::vector<engine::Quaternion> DovrelX::GetQuaternionArray(std::string_view key) {
    return GetValue<engine::Quaternion>(key);
}
std::vector<engine::Color> DovrelX::GetColorArray(std::string_view key) {
    return GetValue<engine::Color>(key);
}

std::vector<int32_t> DovrelX::GetIntArray(std::string_view key, int32_t defaultValue,
                                          int defaultSize) {
    return GetValueOrFill<int32_t>(key, defaultValue, defaultSize, &DovrelX::GetIntArray);
}
std::vector<float> DovrelX::GetFloatArray(std::string_view key, float defaultValue,
                                          int defaultSize) {
    return GetValueOrFill<float>(key, defaultValue, defaultSize, &DovrelX::GetFloatArray);
}
std::vector<engine::Vector2> DovrelX::GetVector2Array(std::string_view key,
                                                      engine::Vector2 defaultValue,
                                                      int defaultSize) {
    return GetValueOrFill<engine::Vector2>(key, defaultValue, defaultSize,
                                           &DovrelX::GetVector2Array);
}
std::vector<engine::Vector3> DovrelX::GetVector3Array(std::string_view key,
                                                      engine::Vector3 defaultValue,
                                                      int defaultSize) {
    return GetValueOrFill<engine::Vector3>(key, defaultValue, defaultSize,
                                           &DovrelX::GetVector3Array);
}
std::vector<engine::Quaternion> DovrelX::GetQuaternionArray(std::string_view key,
                                                            engine::Quaternion defaultValue,
                                                            int defaultSize) {
    return GetValueOrFill<engine::Quaternion>(key, defaultValue, defaultSize,
                                              &DovrelX::GetQuaternionArray);
}
std::vector<engine::Color> DovrelX::GetColorArray(std::string_view key, engine::Color defaultValue,
                                                  int defaultSize) {
    return GetValueOrFill<engine::Color>(key, defaultValue, defaultSize, &DovrelX::GetColorArray);
}

// ---- single vectors, rotations and colours (float arrays)

bool DovrelX::SetVector2(std::string_view key, engine::Vector2 v) {
    const float f[] = {v.x, v.y};
    return SetFloatArray(key, f);
}
bool DovrelX::SetVector3(std::string_view key, engine::Vector3 v) {
    const float f[] = {v.x, v.y, v.z};
    return SetFloatArray(key, f);
}
bool DovrelX::SetQuaternion(std::string_view key, engine::Quaternion q) {
    const float f[] = {q.x, q.y, q.z, q.w};
    return SetFloatArray(key, f);
}
bool DovrelX::SetColor(std::string_view key, engine::Color c) {
    const float f[] = {c.r, c.g, c.b, c.a};
    return SetFloatArray(key, f);
}

// The size test also covers an absent or undecodable key, since GetFloatArray then returns an
// empty vector.
engine::Vector2 DovrelX::GetVector2(std::string_view key) {
    const std::vector<float> f = GetFloatArray(key);
    return f.size() < 2 ? engine::Vector2() : engine::Vector2(f[0], f[1]);
}
engine::Vector3 DovrelX::GetVector3(std::string_view key) {
    const std::vector<float> f = GetFloatArray(key);
    return f.size() < 3 ? engine::Vector3() : engine::Vector3(f[0], f[1], f[2]);
}
engine::Quaternion DovrelX::GetQuaternion(std::string_view key) {
    const std::vector<float> f = GetFloatArray(key);
    // The fallback is the identity and not four zeros, which would not be a valid rotation.
    return f.size() < 4 ? engine::Quaternion::identity()
                        : engine::Quaternion(f[0], f[1], f[2], f[3]);
}
engine::Color DovrelX::GetColor(std::string_view key) {
    const std::vector<float> f = GetFloatArray(key);
    // The fallback has alpha 0 as well, so it is fully transparent.
    return f.size() < 4 ? engine::Color(0, 0, 0, 0) : engine::Color(f[0], f[1], f[2], f[3]);
}

// Only an absent key gives `defaultValue`. A present key with damaged or too few components gives
// the zero vector from the one-argument form; the three overloads below behave alike with their
// own fallbacks.
engine::Vector2 DovrelX::GetVector2(std::string_view key, engine::Vector2 defaultValue) {
    return Prefs::HasKey(key) ? GetVector2(key) : defaultValue;
}
engine::Vector3 DovrelX::GetVector3(std::string_view key, engine::Vector3 defaultValue) {
    return Prefs::HasKey(key) ? GetVector3(key) : defaultValue;
}
engine::Quaternion DovrelX::GetQuaternion(std::string_view key, engine::Quaternion defaultValue) {
    return Prefs::HasKey(key) ? GetQuaternion(key) : defaultValue;
}
engine::Color DovrelX::GetColor(std::string_view key, engine::Color defaultValue) {
    return Prefs::HasKey(key) ? GetColor(key) : defaultValue;
}

void DovrelX::ShowArrayType(std::string_view key) {
    // Decodes directly instead of through LoadBytes, so text that is not Base64 makes this return
    // quietly without an error in the log.
    const std::optional<engine::Bytes> bytes = engine::Base64::Decode(Prefs::GetString(key));
    if (!bytes || bytes->empty()) return;
    const uint8_t type = (*bytes)[0];
    // The range test comes before the cast, so a byte of 9 is printed as "9" and not as an empty
    // name. It relies on Color being the highest enumerator; a type added after it needs this
    // bound moved.
    const std::string name = type <= static_cast<uint8_t>(ArrayType::Color)
                                 ? std::string(ArrayTypeName(static_cast<ArrayType>(type)))
                                 : std::to_string(type);
    Debug::Log(std::string(key) + " is a " + name + " array");
}

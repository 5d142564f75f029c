#pragma once
// Numbers and text exactly as the game's C# code printed and parsed them: ToString of
// numbers in standard ("N0", "F2", "D3", "X", "P", "E", "G", "R", "C") and custom
// ("0.00", "#,##0", "0,000", "00", "0.#", "0%") formats, composite formatting
// ("{0,5:0.00}"), decimal values, "True"/"False", enum names, number parsing and the
// string helpers with .NET's whitespace rules.
//
// Default forms follow the runtime the game shipped on: a double prints 15 significant
// digits ("G15": 1.0 / 3 is "0.333333333333333") and a float 7 ("G7": 1f / 3 is
// "0.3333333"); the newer shortest-round-trip printing is not used. Formatting never
// reads the process locale: it uses the culture given, or CultureInfo::CurrentCulture().
#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/culture.h"
#include "engine/base/decimal.h"
#include "engine/base/enum_text.h"
#include "engine/base/parse.h"
#include "engine/base/text.h"

namespace engine {

// ---- Enum names ----------------------------------------------------------------------
//
// Tables come from specialising EnumText (enum_text.h).

namespace detail {

// One enum's names by raw value (the underlying value sign-extended to 64 bits), sorted by
// that value read as unsigned, as the runtime sorts them.
struct EnumTable {
    std::vector<std::pair<std::uint64_t, std::string_view>> entries;
    bool isFlags = false;
    bool isSigned = false;
    int bits = 32;
};

void SortEnumTable(EnumTable& table);
bool AppendEnum(std::string& out, std::uint64_t raw, const EnumTable& table,
                std::string_view format);
std::optional<std::uint64_t> ParseEnum(std::string_view text, const EnumTable& table,
                                       bool ignoreCase);

template <class E>
std::uint64_t EnumRaw(E value) {
    using U = std::underlying_type_t<E>;
    if constexpr (std::is_signed_v<U>) {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<U>(value)));
    } else {
        return static_cast<std::uint64_t>(static_cast<U>(value));
    }
}

template <class E>
const EnumTable& EnumTableOf() {
    static const EnumTable table = [] {
        using U = std::underlying_type_t<E>;
        EnumTable t;
        t.isSigned = std::is_signed_v<U>;
        t.bits = static_cast<int>(sizeof(U) * 8);
        if constexpr (HasEnumText<E>) {
            for (const auto& e : EnumText<E>::entries)
                t.entries.emplace_back(EnumRaw(e.value), e.name);
            if constexpr (requires { EnumText<E>::isFlags; }) t.isFlags = EnumText<E>::isFlags;
        }
        SortEnumTable(t);
        return t;
    }();
    return table;
}

}  // namespace detail

// The enum's name as C# prints it ("G"): the name, the ", "-joined names of a flags
// combination, or the number when no name fits.
template <class E>
requires std::is_enum_v<E> std::string EnumToString(E value) {
    std::string out;
    detail::AppendEnum(out, detail::EnumRaw(value), detail::EnumTableOf<E>(), {});
    return out;
}

// Enum.TryParse: a name (or ", "-separated names, OR-ed), or a number, blanks trimmed.
template <class E>
requires std::is_enum_v<E> std::optional<E> EnumTryParse(std::string_view text,
                                                         bool ignoreCase = false) {
    auto raw = detail::ParseEnum(text, detail::EnumTableOf<E>(), ignoreCase);
    if (!raw) return std::nullopt;
    return static_cast<E>(static_cast<std::underlying_type_t<E>>(*raw));
}

// ---- Arguments ------------------------------------------------------------------------

// One argument of a composite format or ToString call, type-erased. It refers to the
// caller's value (texts and objects are not copied), so it must not outlive the call.
class FormatArg {
public:
    // Appends an object's text; false when the format is invalid for it.
    using Appender = bool (*)(const void* object, std::string& out, std::string_view format,
                              const CultureInfo& culture);

    FormatArg() = default;  // C#'s null: prints nothing

    static FormatArg Signed(std::int64_t value, int bits);
    static FormatArg Unsigned(std::uint64_t value, int bits);
    static FormatArg Single(float value);
    static FormatArg Double(double value);
    static FormatArg Dec(const Decimal& value);
    static FormatArg Boolean(bool value);
    static FormatArg Char(char32_t value);
    static FormatArg Text(std::string_view text);
    static FormatArg Object(const void* object, Appender appender);

    // Appends the value's text. False, with nothing appended, when `format` is not a
    // valid format for the value (e.g. "X" of a double, "Q" of an int).
    bool AppendTo(std::string& out, std::string_view format, const CultureInfo& culture) const;

private:
    enum class Kind : std::uint8_t {
        Null,
        Signed,
        Unsigned,
        Single,
        Double,
        Decimal,
        Boolean,
        Char,
        Text,
        Object
    };
    Kind kind_ = Kind::Null;
    std::uint8_t bits_ = 0;
    std::int64_t signed_ = 0;
    std::uint64_t unsigned_ = 0;
    double double_ = 0;
    Decimal decimal_;
    std::string_view text_;
    const void* object_ = nullptr;
    Appender appender_ = nullptr;
};

namespace detail {

template <class T>
concept HasFormatToString = requires(const T& v, std::string_view f, const CultureInfo& c) {
    { v.ToString(f, c) } -> std::convertible_to<std::string>;
};
template <class T>
concept HasFormatOnlyToString = requires(const T& v, std::string_view f) {
    { v.ToString(f) } -> std::convertible_to<std::string>;
};
template <class T>
concept HasPlainToString = requires(const T& v) {
    { v.ToString() } -> std::convertible_to<std::string>;
};

template <class T>
bool AppendObject(const void* object, std::string& out, std::string_view format,
                  const CultureInfo& culture) {
    const T& value = *static_cast<const T*>(object);
    if constexpr (std::is_enum_v<T>) {
        return AppendEnum(out, EnumRaw(value), EnumTableOf<T>(), format);
    } else if constexpr (HasFormatToString<T>) {
        out += value.ToString(format, culture);
        return true;
    } else if constexpr (HasFormatOnlyToString<T>) {
        if constexpr (HasPlainToString<T>) {
            out += format.empty() ? value.ToString() : value.ToString(format);
        } else {
            out += value.ToString(format);
        }
        return true;
    } else {
        out += value.ToString();  // like C#, a type that takes no format ignores it
        return true;
    }
}

}  // namespace detail

// What can be formatted: numbers, bool, characters, texts (std::string, string_view,
// const char*; a null const char* prints nothing), nullptr, enums, and any type with a
// member ToString(std::string_view format, const CultureInfo&), ToString(std::string_view
// format) (given the item's format when there is one) or ToString().
template <class T>
concept Formattable = std::is_arithmetic_v<std::remove_cvref_t<T>> ||
    std::is_enum_v<std::remove_cvref_t<T>> || std::same_as<std::remove_cvref_t<T>, Decimal> ||
    std::same_as<std::remove_cvref_t<T>, std::nullptr_t> ||
    std::is_convertible_v<const T&, std::string_view> ||
    detail::HasFormatToString<std::remove_cvref_t<T>> ||
    detail::HasFormatOnlyToString<std::remove_cvref_t<T>> ||
    detail::HasPlainToString<std::remove_cvref_t<T>>;

template <Formattable T>
FormatArg MakeFormatArg(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::same_as<U, bool>) {
        return FormatArg::Boolean(value);
    } else if constexpr (std::same_as<U, char> || std::same_as<U, char8_t>) {
        return FormatArg::Char(static_cast<unsigned char>(value));
    } else if constexpr (std::same_as<U, char16_t> || std::same_as<U, char32_t> ||
                         std::same_as<U, wchar_t>) {
        return FormatArg::Char(static_cast<char32_t>(value));
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        return FormatArg::Signed(value, static_cast<int>(sizeof(U) * 8));
    } else if constexpr (std::is_integral_v<U>) {
        return FormatArg::Unsigned(value, static_cast<int>(sizeof(U) * 8));
    } else if constexpr (std::same_as<U, float>) {
        return FormatArg::Single(value);
    } else if constexpr (std::is_floating_point_v<U>) {
        return FormatArg::Double(static_cast<double>(value));
    } else if constexpr (std::same_as<U, Decimal>) {
        return FormatArg::Dec(value);
    } else if constexpr (std::same_as<U, std::nullptr_t>) {
        return FormatArg();
    } else if constexpr (std::is_enum_v<U>) {
        return FormatArg::Object(&value, &detail::AppendObject<U>);
    } else if constexpr (std::is_pointer_v<U> && std::is_convertible_v<U, std::string_view>) {
        return value == nullptr ? FormatArg() : FormatArg::Text(value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return FormatArg::Text(std::string_view(value));
    } else {
        return FormatArg::Object(&value, &detail::AppendObject<U>);
    }
}

// ---- ToString -------------------------------------------------------------------------

// The value's text in `format` ("" is the default form). None when the format is not
// valid for the value's type.
template <Formattable T>
std::optional<std::string> TryToString(const T& value, std::string_view format = {},
                                       const CultureInfo& culture = CultureInfo::CurrentCulture()) {
    std::string out;
    if (!MakeFormatArg(value).AppendTo(out, format, culture)) return std::nullopt;
    return out;
}

namespace detail {
void LogBadFormatSpecifier(std::string_view format);
}

// As TryToString; an invalid format is logged at error level and the default form is
// returned instead of stopping the caller.
template <Formattable T>
std::string ToString(const T& value, std::string_view format = {},
                     const CultureInfo& culture = CultureInfo::CurrentCulture()) {
    std::string out;
    FormatArg arg = MakeFormatArg(value);
    if (!arg.AppendTo(out, format, culture)) {
        detail::LogBadFormatSpecifier(format);
        out.clear();
        arg.AppendTo(out, {}, culture);
    }
    return out;
}

template <Formattable T>
std::string ToString(const T& value, const CultureInfo& culture) {
    return ToString(value, {}, culture);
}

// ---- Composite formatting -------------------------------------------------------------
//
// String.Format: "{index[,alignment][:format]}" items, "{{" and "}}" for braces. A
// positive alignment pads on the left, a negative one on the right, counting UTF-16 units
// as C# does. A bad format string (unbalanced brace, index beyond the arguments, a format
// the argument rejects) makes TryFormat return none; Format logs it at error level and
// returns the format string unchanged.

std::optional<std::string> TryFormatArgs(const CultureInfo& culture, std::string_view format,
                                         std::span<const FormatArg> args);
std::string FormatArgs(const CultureInfo& culture, std::string_view format,
                       std::span<const FormatArg> args);

template <Formattable... Args>
std::optional<std::string> TryFormat(const CultureInfo& culture, std::string_view format,
                                     const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{MakeFormatArg(args)...};
    return TryFormatArgs(culture, format, list);
}

template <Formattable... Args>
std::optional<std::string> TryFormat(std::string_view format, const Args&... args) {
    return TryFormat(CultureInfo::CurrentCulture(), format, args...);
}

template <Formattable... Args>
std::string Format(const CultureInfo& culture, std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{MakeFormatArg(args)...};
    return FormatArgs(culture, format, list);
}

template <Formattable... Args>
std::string Format(std::string_view format, const Args&... args) {
    return Format(CultureInfo::CurrentCulture(), format, args...);
}

// string.Join of any values: each printed in its default form, `separator` between.
template <class Range>
std::string Join(std::string_view separator, const Range& items) {
    std::string out;
    bool first = true;
    for (const auto& item : items) {
        if (!first) out += separator;
        first = false;
        MakeFormatArg(item).AppendTo(out, {}, CultureInfo::CurrentCulture());
    }
    return out;
}

inline std::string Join(std::string_view separator, std::initializer_list<std::string_view> items) {
    return Join<std::initializer_list<std::string_view>>(separator, items);
}

}  // namespace engine

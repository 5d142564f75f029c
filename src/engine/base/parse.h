#pragma once
// Number and bool parsing as C#'s Parse/TryParse do it, returning none on any failure.
//
// The blanks a number may carry around it are the parser's own narrow set: U+0009..U+000D
// and U+0020 (no-break space is not one). Signs, decimal point, group separator and the
// NaN and infinity symbols come from the culture; the symbols match exactly (case
// counts), after trimming white space. Like the desktop runtime the game ran on, a double
// or float whose value is beyond its range is a failure rather than an infinity; values
// too small to represent become 0.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/base/culture.h"
#include "engine/base/decimal.h"

namespace engine {

// System.Globalization.NumberStyles.
enum class NumberStyles : std::uint32_t {
    None = 0,
    AllowLeadingWhite = 1,
    AllowTrailingWhite = 2,
    AllowLeadingSign = 4,
    AllowTrailingSign = 8,
    AllowParentheses = 16,
    AllowDecimalPoint = 32,
    AllowThousands = 64,
    AllowExponent = 128,
    AllowCurrencySymbol = 256,
    AllowHexSpecifier = 512,
    Integer = 7,      // blanks and a leading sign
    HexNumber = 515,  // blanks and hexadecimal digits, no sign, no "0x"
    Number = 111,     // Integer, trailing sign, decimal point, thousands
    Float = 167,      // Integer, decimal point, exponent
    Currency = 383,   // everything but the exponent and hex
    Any = 511,
};

constexpr NumberStyles operator|(NumberStyles a, NumberStyles b) {
    return static_cast<NumberStyles>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasStyle(NumberStyles styles, NumberStyles flag) {
    return (static_cast<std::uint32_t>(styles) & static_cast<std::uint32_t>(flag)) != 0;
}

// int.Parse / long.Parse / uint / ulong: digits only (no fraction unless the styles allow
// a decimal point and the fraction is zero); out of range fails. With HexNumber a value
// of up to 8 (16) hexadecimal digits is read as the unsigned bits, so "FFFFFFFF" is -1.
std::optional<std::int32_t> ParseInt32(std::string_view text,
                                       NumberStyles styles = NumberStyles::Integer,
                                       const CultureInfo& culture = CultureInfo::CurrentCulture());
std::optional<std::int64_t> ParseInt64(std::string_view text,
                                       NumberStyles styles = NumberStyles::Integer,
                                       const CultureInfo& culture = CultureInfo::CurrentCulture());
std::optional<std::uint32_t> ParseUInt32(
    std::string_view text, NumberStyles styles = NumberStyles::Integer,
    const CultureInfo& culture = CultureInfo::CurrentCulture());
std::optional<std::uint64_t> ParseUInt64(
    std::string_view text, NumberStyles styles = NumberStyles::Integer,
    const CultureInfo& culture = CultureInfo::CurrentCulture());

// double.Parse / float.Parse: default styles Float | AllowThousands ("1,234.5e3").
// Correctly rounded.
std::optional<double> ParseDouble(std::string_view text,
                                  NumberStyles styles = NumberStyles::Float |
                                                        NumberStyles::AllowThousands,
                                  const CultureInfo& culture = CultureInfo::CurrentCulture());
std::optional<float> ParseSingle(std::string_view text,
                                 NumberStyles styles = NumberStyles::Float |
                                                       NumberStyles::AllowThousands,
                                 const CultureInfo& culture = CultureInfo::CurrentCulture());

// decimal.Parse: default styles Number (no exponent). Trailing zeros set the scale
// ("1.50" keeps two places); digits beyond 28 places round half to even.
std::optional<Decimal> ParseDecimal(std::string_view text,
                                    NumberStyles styles = NumberStyles::Number,
                                    const CultureInfo& culture = CultureInfo::CurrentCulture());

inline std::optional<std::int32_t> ParseInt32(std::string_view text, const CultureInfo& c) {
    return ParseInt32(text, NumberStyles::Integer, c);
}
inline std::optional<std::int64_t> ParseInt64(std::string_view text, const CultureInfo& c) {
    return ParseInt64(text, NumberStyles::Integer, c);
}
inline std::optional<double> ParseDouble(std::string_view text, const CultureInfo& c) {
    return ParseDouble(text, NumberStyles::Float | NumberStyles::AllowThousands, c);
}
inline std::optional<float> ParseSingle(std::string_view text, const CultureInfo& c) {
    return ParseSingle(text, NumberStyles::Float | NumberStyles::AllowThousands, c);
}
inline std::optional<Decimal> ParseDecimal(std::string_view text, const CultureInfo& c) {
    return ParseDecimal(text, NumberStyles::Number, c);
}

// bool.Parse: "True" or "False" in any letter case, with white space (and NUL characters)
// around them trimmed.
std::optional<bool> ParseBoolean(std::string_view text);

}  // namespace engine

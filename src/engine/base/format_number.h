#pragma once
// Private to the base module: the digit buffer shared by number formatting and parsing,
// and the formatter entry points behind engine::ToString and engine::Format.
//
// Formatting works as the runtime the game ran on: a value is first turned into decimal
// digits (integers and decimals exactly; a double to 15 significant digits, a float to 7),
// then the format rounds those digits half away from zero at the place it needs. Rounding
// the digit text, not the binary value, is why 0.125 with "0.00" gives "0.13".
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/culture.h"
#include "engine/base/decimal.h"

namespace engine::detail {

struct NumberBuffer {
    enum class Kind { Integer, Floating, Decimal };
    Kind kind = Kind::Integer;
    std::string digits;  // significant digits without leading zeros; "" for zero
    int scale = 0;       // the value is 0.<digits> x 10^scale
    bool negative = false;
    int precision = 0;  // significant digits the type carries ("G" without a precision)

    char Digit(std::size_t i) const { return i < digits.size() ? digits[i] : '\0'; }
};

// Each appends the text of the value in `format` ("" or none means the default form) and
// returns false, appending nothing, when the format is not valid for the type.
bool AppendInteger(std::string& out, std::uint64_t magnitude, bool negative, int bits,
                   bool isSigned, std::string_view format, const CultureInfo& culture);
bool AppendFloating(std::string& out, double value, bool isSingle, std::string_view format,
                    const CultureInfo& culture);
bool AppendDecimal(std::string& out, const Decimal& value, std::string_view format,
                   const CultureInfo& culture);

// The decimal digits of a decimal value, trailing zeros of the scale kept.
NumberBuffer DecimalToNumber(const Decimal& value);

}  // namespace engine::detail

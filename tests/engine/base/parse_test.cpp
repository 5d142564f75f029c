/*
 * Feeds text to the number and boolean parsers and compares the optional they return, where
 * nullopt means the text was refused. The tables cover blanks, signs, range limits and rounding
 * for the default style of each parser. Further checks pass a NumberStyles value or a culture to
 * show how these change what is accepted. One check relies on the current culture, which is
 * switched for a single block and then restored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/base/base.h"

using namespace engine;

namespace {
// Needs Find to know es-ES. This culture writes a decimal comma and groups digits with a point,
// the reverse of the invariant one.
const CultureInfo& EsEs() {
    return *CultureInfo::Find("es-ES");
}
}  // namespace

TEST(ParseInteger, AcceptsBlanksAndOneSignAroundDigitsOnly) {
    // The string_view with an explicit length of 4 keeps the two trailing NULs, which a plain
    // literal would lose. The no-break space literal is split because a hex escape would otherwise
    // swallow the digits 42.
    struct Case {
        std::string_view text;
        std::optional<std::int32_t> expected;
    } cases[] = {
        {" 42 ", 42},
        {"+7", 7},
        {"-0", 0},
        {"\t\r\n-15\v\f", -15},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"12a", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"1 2", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"1.0", std::nullopt},
        {"1,000", std::nullopt},
        {"0x10", std::nullopt},
        {"\xC2\xA0"
         "42",
         std::nullopt},  // no-break space is not a number blank
        {std::string_view("42\0\0", 4), 42},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseInt32(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(ParseInteger, WiderAndHexadecimalForms) {
    EXPECT_EQ(ParseInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(ParseInt64("9223372036854775808"), std::nullopt);
    EXPECT_EQ(ParseUInt32("4294967295"), 4294967295u);
    EXPECT_EQ(ParseUInt32("-1"), std::nullopt);
    // A minus sign is accepted by the unsigned parser as long as the value is zero.
    EXPECT_EQ(ParseUInt32("-0"), 0u);

    // Hexadecimal text gives the bit pattern, so 32 set bits read as -1. Leading zeros do not
    // count towards the eight digits that fit.
    EXPECT_EQ(ParseInt32("FFFFFFFF", NumberStyles::HexNumber), -1);
    EXPECT_EQ(ParseInt32(" 1f ", NumberStyles::HexNumber), 31);
    EXPECT_EQ(ParseInt32("000000000FF", NumberStyles::HexNumber), 255);
    EXPECT_EQ(ParseInt32("100000000", NumberStyles::HexNumber), std::nullopt);
    EXPECT_EQ(ParseInt32("-1", NumberStyles::HexNumber), std::nullopt);
    EXPECT_EQ(ParseInt32("GG", NumberStyles::HexNumber), std::nullopt);

    EXPECT_EQ(ParseInt32("1,234", NumberStyles::Number), 1234);
    EXPECT_EQ(ParseInt32("5-", NumberStyles::Number), -5);
    // A fraction is allowed for an integer only when its digits are zero, hence 3.0 passes and 3.5
    // does not.
    EXPECT_EQ(ParseInt32("3.0", NumberStyles::Number), 3);
    EXPECT_EQ(ParseInt32("3.5", NumberStyles::Number), std::nullopt);
    EXPECT_EQ(ParseInt32("(12)", NumberStyles::Integer | NumberStyles::AllowParentheses), -12);
}

TEST(ParseFloating, ReadsSignPointExponentAndCultureSymbols) {
    struct Case {
        std::string_view text;
        std::optional<double> expected;
    } cases[] = {
        {"1e3", 1000.0},
        {" -1.5E-3 ", -0.0015},
        {"+.5", 0.5},
        {"5.", 5.0},
        {"1,234.5", 1234.5},
        {"0.1", 0.1},
        {"1e-400", 0.0},
        {"1e309", std::nullopt},  // overflow fails, as on the desktop runtime
        {".", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1.2.3", std::nullopt},
        {"", std::nullopt},
        {"infinity", std::nullopt},
        {"Infinity", std::numeric_limits<double>::infinity()},
        {" -Infinity ", -std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        // The comparison is exact, so 0.1 must give the nearest double. Too small a value becomes
        // 0, whereas too large a value fails.
        EXPECT_EQ(ParseDouble(c.text), c.expected) << '"' << c.text << '"';
    }
    // NaN is unequal to itself and so cannot go in the table.
    auto nan = ParseDouble(" NaN ");
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));

    EXPECT_EQ(ParseSingle("1e3"), 1000.0f);
    EXPECT_EQ(ParseSingle("0.1"), 0.1f);
    // This fits a double but exceeds the largest float, about 3.4e38, so the limit applied must be
    // that of float.
    EXPECT_EQ(ParseSingle("3.5e38"), std::nullopt);

    EXPECT_EQ(ParseDouble("1,5", EsEs()), 1.5);
    EXPECT_EQ(ParseDouble("1.234,5", EsEs()), 1234.5);
    EXPECT_EQ(ParseDouble("Infinito", EsEs()), std::numeric_limits<double>::infinity());
    {
        // Makes es-ES the current culture, which the overload without a culture argument reads,
        // until the block ends.
        ScopedCulture spanish(EsEs());
        EXPECT_EQ(ParseSingle("2,25"), 2.25f);
    }
    EXPECT_EQ(ParseSingle("2,25"), 225.0f);  // invariant: "," groups digits
}

TEST(ParseDecimal, KeepsTheWrittenScale) {
    struct Case {
        std::string_view text;
        std::optional<std::string_view> printed;
    } cases[] = {
        {"1.50", "1.50"},
        {" -0.5 ", "-0.5"},
        {"0.00", "0.00"},
        {"1,234.5", "1234.5"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        {"79228162514264337593543950336", std::nullopt},
        {"0.12345678901234567890123456789", "0.1234567890123456789012345679"},
        {"0.00000000000000000000000000005", "0.0000000000000000000000000000"},
        {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
        {"1e3", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        auto d = ParseDecimal(c.text);
        std::optional<std::string> printed;
        // Printing shows the scale, so 1.50 read as 1.5 would fail, though the two are equal as
        // numbers. The largest value accepted is 2^96 - 1. At most 28 decimal places are kept and
        // ties go to the even digit: 5 in the 29th place rounds to 0, but 15 ending there rounds
        // to 2.
        if (d) printed = d->ToString();
        EXPECT_EQ(printed, c.printed) << '"' << c.text << '"';
    }
    // With an exponent allowed, a value far below the last place reads as that zero.
    EXPECT_EQ(ParseDecimal("9e-40", NumberStyles::Float)->ToString(),
              "0.0000000000000000000000000000");
    // The exponent uses up the one decimal place and adds a zero, leaving no fraction to print.
    EXPECT_EQ(ParseDecimal("1.5e2", NumberStyles::Float)->ToString(), "150");
}

TEST(ParseBoolean, IgnoresCaseAndSurroundingWhiteSpace) {
    EXPECT_EQ(ParseBoolean("True"), true);
    EXPECT_EQ(ParseBoolean("false"), false);
    EXPECT_EQ(ParseBoolean(" TRUE\n"), true);
    // Unlike the integer parser, this one trims a no-break space. The literal is split since F and
    // a would be read as more hex digits.
    EXPECT_EQ(ParseBoolean("\xC2\xA0"
                           "False"),
              false);
    EXPECT_EQ(ParseBoolean("yes"), std::nullopt);
    EXPECT_EQ(ParseBoolean("1"), std::nullopt);
    EXPECT_EQ(ParseBoolean(""), std::nullopt);
}

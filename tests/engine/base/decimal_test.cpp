/*
 * Checks decimal arithmetic, conversion, comparison and rounding against exact expected values.
 * Inputs are mostly written as text and parsed, because a double literal could not carry trailing
 * zeros or 29 digits. Results are compared as text where the scale matters, since equality treats
 * 1.5 and 1.50 as the same. Operators and constructors throw on failure, while the Try functions
 * and FromDouble return an empty result.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/base/base.h"

using namespace engine;

namespace {
// The text must be a valid decimal, because the parse result is dereferenced directly.
Decimal D(std::string_view text) {
    return *ParseDecimal(text, CultureInfo::InvariantCulture());
}
}  // namespace

TEST(Decimal, ArithmeticKeepsScalesAsCSharpDoes) {
    // Sums and differences keep the larger scale (1.50 + 1 = 2.50) and products add the scales
    // (1.5 * 2 = 3.0), with at most 28 places. A result must also fit a 96-bit integer: the
    // maximum minus 0.5 would need 30 digits, so the tie rounds to the even ...334.
    struct Case {
        const char* a;
        char op;
        const char* b;
        const char* expected;
    } cases[] = {
        {"0.1", '+', "0.2", "0.3"},
        {"1.50", '+', "1", "2.50"},
        {"1.5", '-', "1.50", "0.00"},
        {"1", '-', "2.25", "-1.25"},
        {"1.5", '*', "2", "3.0"},
        {"0.5", '*', "0.5", "0.25"},
        {"10", '/', "4", "2.5"},
        {"1", '/', "8", "0.125"},
        {"1.00", '/', "1", "1.00"},
        {"1", '/', "1.00", "1"},
        {"1", '/', "3", "0.3333333333333333333333333333"},
        {"2", '/', "3", "0.6666666666666666666666666667"},
        {"10", '/', "3", "3.3333333333333333333333333333"},
        {"-7", '/', "2", "-3.5"},
        {"1000000000000000000000000000", '/', "3", "333333333333333333333333333.33"},
        {"1234567.891", '/', "0.003", "411522630.33333333333333333333"},
        {"79228162514264337593543950335", '/', "1.1", "72025602285694852357767227577"},
        {"0.0000000000000001", '*', "0.0000000000000001", "0.0000000000000000000000000000"},
        {"79228162514264337593543950335", '-', "0.5", "79228162514264337593543950334"},
    };
    for (const Case& c : cases) {
        Decimal a = D(c.a), b = D(c.b);
        // An operator other than +, - or * is taken as division.
        Decimal r = c.op == '+' ? a + b : c.op == '-' ? a - b : c.op == '*' ? a * b : a / b;
        EXPECT_EQ(r.ToString(), c.expected) << c.a << ' ' << c.op << ' ' << c.b;
    }
}

TEST(Decimal, OverflowAndDivisionByZeroAreReported) {
    EXPECT_THROW(Decimal::MaxValue() + Decimal(1), std::overflow_error);
    EXPECT_FALSE(Decimal::TryAdd(Decimal::MaxValue(), Decimal(1)));
    EXPECT_FALSE(Decimal::TryMultiply(Decimal::MaxValue(), Decimal(2)));
    // Dividing by 0.1 multiplies by ten, so a division can overflow as well.
    EXPECT_FALSE(Decimal::TryDivide(Decimal::MaxValue(), D("0.1")));
    EXPECT_THROW(Decimal(1) / Decimal(0), std::domain_error);
    // A zero divisor counts as zero whatever its scale.
    EXPECT_FALSE(Decimal::TryDivide(Decimal(1), D("0.00")));
    EXPECT_THROW(Decimal(1e30), std::overflow_error);
    EXPECT_FALSE(Decimal::FromDouble(std::numeric_limits<double>::quiet_NaN()));
}

TEST(Decimal, ConvertsFromAndToBinaryFloatingPoint) {
    EXPECT_EQ(Decimal(0.1).ToString(), "0.1");
    EXPECT_EQ(Decimal(100.0).ToString(), "100");
    // Doubles pass through 15 significant digits, which hides binary noise. The float below gives
    // 0.99 for the same reason, not the longer expansion of its stored value.
    EXPECT_EQ(Decimal(1.0 / 3.0).ToString(), "0.333333333333333");
    EXPECT_EQ(Decimal(0.99f).ToString(), "0.99");
    EXPECT_EQ(Decimal(-2.5).ToString(), "-2.5");
    EXPECT_EQ(Decimal(1e20).ToString(), "100000000000000000000");
    EXPECT_EQ(D("0.99").ToDouble(), 0.99);
    EXPECT_EQ(D("0.99").ToSingle(), 0.99f);
    // The fraction is cut towards zero; flooring would give -13.
    EXPECT_EQ(D("-12.75").ToInt32(), -12);
    EXPECT_EQ(Decimal::MaxValue().ToInt64(), std::nullopt);
    // Written as a subtraction because 9223372036854775808 does not fit in int64_t before the
    // minus sign is applied.
    EXPECT_EQ(Decimal(std::int64_t{-9223372036854775807 - 1}).ToString(), "-9223372036854775808");
}

TEST(Decimal, ComparesValuesNotScales) {
    EXPECT_EQ(D("1.5"), D("1.50"));
    EXPECT_LT(D("1.49"), D("1.5"));
    EXPECT_LT(D("-2"), D("-1.99"));
    EXPECT_EQ(D("0.00"), Decimal(0));
    EXPECT_EQ(-D("0"), Decimal(0));
    // The literal has 30 digits, more than a Decimal holds, so parsing must round it to the even
    // ...334 for this to be true.
    EXPECT_GT(Decimal::MaxValue(), D("79228162514264337593543950334.5"));
}

TEST(MathRound, HalvesGoToEvenUnlessAskedOtherwise) {
    // Halves such as 2.5 and 0.125 are exact in binary, so these rows are real ties. At 1e17
    // neighbouring doubles are 16 apart; there is no fraction to round and the value must come
    // back unchanged.
    struct Case {
        double value;
        int digits;
        MidpointRounding mode;
        double expected;
    } cases[] = {
        {2.5, 0, MidpointRounding::ToEven, 2.0},
        {-2.5, 0, MidpointRounding::ToEven, -2.0},
        {3.5, 0, MidpointRounding::ToEven, 4.0},
        {2.5, 0, MidpointRounding::AwayFromZero, 3.0},
        {-2.5, 0, MidpointRounding::AwayFromZero, -3.0},
        {2.4999, 0, MidpointRounding::AwayFromZero, 2.0},
        {0.125, 2, MidpointRounding::ToEven, 0.12},
        {0.125, 2, MidpointRounding::AwayFromZero, 0.13},
        {1.005, 2, MidpointRounding::AwayFromZero, 1.0},  // 1.005 * 100 stays below 100.5
        {static_cast<double>(1.98f), 2, MidpointRounding::ToEven, 1.98},
        {99.996, 2, MidpointRounding::ToEven, 100.0},
        {1e17 + 1, 2, MidpointRounding::ToEven, 1e17 + 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Math::Round(c.value, c.digits, c.mode), c.expected) << c.value;
    }
    // Rounds to the nearest thousand: 2.5 is a tie and goes to the even 2.
    EXPECT_EQ(Math::Round(2500.0 / 1000.0) * 1000.0, 2000.0);
    EXPECT_EQ(Math::Round(0.5), 0.0);
    EXPECT_EQ(Math::Round(1.5), 2.0);
    EXPECT_THROW(Math::Round(1.0, 16), std::out_of_range);

    EXPECT_EQ(Math::Round(D("2.5")).ToString(), "2");
    EXPECT_EQ(Math::Round(D("-3.5")).ToString(), "-4");
    // In decimal 2.345 is an exact tie, so the mode decides between 2.34 and 2.35. The extra digit
    // in 2.3451 breaks the tie whatever the mode.
    EXPECT_EQ(Math::Round(D("2.345"), 2).ToString(), "2.34");
    EXPECT_EQ(Math::Round(D("2.345"), 2, MidpointRounding::AwayFromZero).ToString(), "2.35");
    EXPECT_EQ(Math::Round(D("2.3451"), 2).ToString(), "2.35");
    // Asking for more places than the value has does not pad it with zeros.
    EXPECT_EQ(Math::Round(D("1.5"), 3).ToString(), "1.5");
    EXPECT_THROW(Math::Round(D("1.5"), 29), std::out_of_range);
}

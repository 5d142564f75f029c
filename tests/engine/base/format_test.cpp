/*
 * Checks how values become text: number formats per type and culture, composite format strings,
 * enum names and joined lists. Single values go through FormatArg, whose AppendTo signals a bad
 * format by returning false. ToString and Format sit on top of that idea: they log the error and
 * return fallback text, while TryToString and TryFormat return an empty result and leave the log
 * alone. The current culture and the console log are shared state, so tests change the culture
 * only within a scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/base.h"

using namespace engine;

namespace {

const CultureInfo& Inv() {
    return CultureInfo::InvariantCulture();
}
// Find returns a pointer, dereferenced here without a test, so the name must be a registered
// culture. The same holds for the Spanish helper below.
const CultureInfo& EnUs() {
    return *CultureInfo::Find("en-US");
}
const CultureInfo& EsEs() {
    return *CultureInfo::Find("es-ES");
}

// The culture is held by reference and must outlive the row; the helpers above return references
// to objects that do.
struct Case {
    FormatArg value;
    const char* format;
    const CultureInfo& culture;
    const char* expected;
};

// A rejected format becomes a marker string, so failures can sit in the same table as successes.
// Text already appended before the failure is dropped.
std::string Render(const Case& c) {
    std::string out;
    if (!c.value.AppendTo(out, c.format, c.culture)) return "<invalid>";
    return out;
}

}  // namespace

TEST(NumberFormat, MatchesTheRuntimeForEachTypeFormatAndCulture) {
    // Has no finite decimal form, so its output shows where the digits are cut: 15 for a double by
    // default.
    const double third = 1.0 / 3.0;
    // Pattern halves go away from zero, so 0.125 gives 0.13 where Math::Round gives 0.12. A
    // negative value that rounds to zero loses its sign: -0.001 prints 0.00. Hex width follows the
    // argument's type, so -1 is FFFF as int16_t but FFFFFFFF as int. In the Spanish rows the dot
    // groups thousands, which is why 500 under 0,000 reads 0.500. By default doubles switch to
    // exponents at 1E+15 and below 0.0001.
    const Case cases[] = {
        // Custom patterns: zero padding, grouping, halves away from zero on the digits.
        {MakeFormatArg(1234567), "N0", Inv(), "1,234,567"},
        {MakeFormatArg(12), "0,000", Inv(), "0,012"},
        {MakeFormatArg(15000), "0,000", EsEs(), "15.000"},
        {MakeFormatArg(500), "0,000", EsEs(), "0.500"},
        {MakeFormatArg(7), "00", Inv(), "07"},
        {MakeFormatArg(123), "00", Inv(), "123"},
        {MakeFormatArg(0.125), "0.00", Inv(), "0.13"},
        {MakeFormatArg(-0.125), "0.00", Inv(), "-0.13"},
        {MakeFormatArg(2.5), "0", Inv(), "3"},
        {MakeFormatArg(-2.5), "0", Inv(), "-3"},
        {MakeFormatArg(-0.001), "0.00", Inv(), "0.00"},
        {MakeFormatArg(1.25), "0.#", Inv(), "1.3"},
        {MakeFormatArg(1.0), "0.#", Inv(), "1"},
        {MakeFormatArg(0.5), "#.##", Inv(), ".5"},
        {MakeFormatArg(0), "#", Inv(), ""},
        {MakeFormatArg(1234567), "#,##0", Inv(), "1,234,567"},
        {MakeFormatArg(1234.5), "#,##0.00", EsEs(), "1.234,50"},
        {MakeFormatArg(0.256), "0%", Inv(), "26%"},
        {MakeFormatArg(123.456), "0.0E+00", Inv(), "1.2E+02"},
        {MakeFormatArg(5), "0;(0)", Inv(), "5"},
        {MakeFormatArg(-5), "0;(0)", Inv(), "(5)"},
        {MakeFormatArg(0), "0;(0);zero", Inv(), "zero"},
        {MakeFormatArg(3), "'#'0", Inv(), "#3"},
        // Standard formats.
        {MakeFormatArg(1234.5678), "N2", Inv(), "1,234.57"},
        {MakeFormatArg(-1234.5), "N1", EsEs(), "-1.234,5"},
        {MakeFormatArg(1.005), "F2", Inv(), "1.01"},  // 15 digits first: 1.00500000000000
        {MakeFormatArg(0.5), "F0", Inv(), "1"},
        {MakeFormatArg(5), "F2", Inv(), "5.00"},
        {MakeFormatArg(42), "D5", Inv(), "00042"},
        {MakeFormatArg(-42), "D5", Inv(), "-00042"},
        {MakeFormatArg(255), "X", Inv(), "FF"},
        {MakeFormatArg(255), "x4", Inv(), "00ff"},
        {MakeFormatArg(-1), "X", Inv(), "FFFFFFFF"},
        {MakeFormatArg(std::int64_t{-1}), "X", Inv(), "FFFFFFFFFFFFFFFF"},
        {MakeFormatArg(std::int16_t{-1}), "X", Inv(), "FFFF"},
        {MakeFormatArg(0.5), "P", Inv(), "50.00 %"},
        {MakeFormatArg(1234.5), "E2", Inv(), "1.23E+003"},
        {MakeFormatArg(1234.5), "e", Inv(), "1.234500e+003"},
        {MakeFormatArg(12345), "G2", Inv(), "1.2E+04"},
        {MakeFormatArg(1234.5678), "G6", Inv(), "1234.57"},
        {MakeFormatArg(1234), "C", EnUs(), "$1,234.00"},
        {MakeFormatArg(-1234), "C", EnUs(), "($1,234.00)"},
        // Default forms: 15 digits for double, 7 for float.
        {MakeFormatArg(third), "", Inv(), "0.333333333333333"},
        {MakeFormatArg(1.0f / 3.0f), "", Inv(), "0.3333333"},
        {MakeFormatArg(0.1 + 0.2), "", Inv(), "0.3"},
        {MakeFormatArg(0.1f), "", Inv(), "0.1"},
        {MakeFormatArg(100.0), "", Inv(), "100"},
        {MakeFormatArg(-0.0), "", Inv(), "0"},
        {MakeFormatArg(0.0001), "", Inv(), "0.0001"},
        {MakeFormatArg(0.00001), "", Inv(), "1E-05"},
        {MakeFormatArg(1e15), "", Inv(), "1E+15"},
        {MakeFormatArg(123456789012345.0), "", Inv(), "123456789012345"},
        {MakeFormatArg(1.5), "", EsEs(), "1,5"},
        {MakeFormatArg(1.98f), "", Inv(), "1.98"},
        {MakeFormatArg(std::numeric_limits<double>::quiet_NaN()), "0.00", Inv(), "NaN"},
        {MakeFormatArg(-std::numeric_limits<double>::infinity()), "", Inv(), "-Infinity"},
        {MakeFormatArg(std::numeric_limits<std::int32_t>::min()), "", Inv(), "-2147483648"},
        {MakeFormatArg(std::numeric_limits<std::uint64_t>::max()), "", Inv(),
         "18446744073709551615"},
        // Round trip.
        {MakeFormatArg(0.1), "R", Inv(), "0.1"},
        {MakeFormatArg(0.1 + 0.2), "R", Inv(), "0.30000000000000004"},
        {MakeFormatArg(1.0f / 3.0f), "R", Inv(), "0.333333343"},
        // Decimals print every place of their scale.
        {MakeFormatArg(*ParseDecimal("1.50")), "", Inv(), "1.50"},
        {MakeFormatArg(*ParseDecimal("0.00")), "", Inv(), "0.00"},
        {MakeFormatArg(*ParseDecimal("-1.50")), "", EsEs(), "-1,50"},
        {MakeFormatArg(*ParseDecimal("1.25")), "F1", Inv(), "1.3"},
        {MakeFormatArg(*ParseDecimal("1234.5")), "N2", Inv(), "1,234.50"},
        {MakeFormatArg(*ParseDecimal("1.50")), "0.##", Inv(), "1.5"},
        // Values that take no format.
        {MakeFormatArg(true), "", Inv(), "True"},
        {MakeFormatArg(false), "X", Inv(), "False"},
        {MakeFormatArg('A'), "", Inv(), "A"},
        {MakeFormatArg(std::string_view("text")), "0.00", Inv(), "text"},
        // Formats a type does not have.
        {MakeFormatArg(1.5), "X", Inv(), "<invalid>"},
        {MakeFormatArg(1.5), "D", Inv(), "<invalid>"},
        {MakeFormatArg(7), "R", Inv(), "<invalid>"},
        {MakeFormatArg(7), "Q", Inv(), "<invalid>"},
    };
    for (const Case& c : cases) {
        // The message carries the format because several rows share the same value or result.
        EXPECT_EQ(Render(c), c.expected)
            << "format \"" << c.format << "\" expecting " << c.expected;
    }
}

TEST(NumberFormat, ToStringUsesTheCurrentCultureAndLogsBadFormats) {
    // Errors are provoked on purpose below; they are still counted with the echo off.
    Console::SetEcho(false);
    EXPECT_EQ(ToString(1.5), "1.5");
    {
        // Changes the current culture until the end of this block. The check after the block
        // proves that the former culture is back.
        ScopedCulture spanish(EsEs());
        EXPECT_EQ(ToString(1.5), "1,5");
        EXPECT_EQ(ToString(15000, "0,000"), "15.000");
    }
    EXPECT_EQ(ToString(1.5), "1.5");
    EXPECT_EQ(ToString(1.5, EsEs()), "1,5");

    EXPECT_FALSE(TryToString(1.5, "X"));
    // With a bad format the default form is returned instead of nothing.
    EXPECT_EQ(ToString(1.5, "X"), "1.5");
    // Exactly one entry, although two calls failed: TryToString does not log.
    EXPECT_EQ(Console::Count(LogLevel::Error, "Format specifier was invalid"), 1u);
}

TEST(NumberFormat, CulturesAreFoundByNameIgnoringCase) {
    // Fatal on failure, because the next line dereferences the result.
    ASSERT_NE(CultureInfo::Find("ES-es"), nullptr);
    EXPECT_EQ(CultureInfo::Find("ES-es")->name, "es-ES");
    EXPECT_EQ(CultureInfo::Find(""), &CultureInfo::InvariantCulture());
    // An unknown name gives null, not a fallback culture.
    EXPECT_EQ(CultureInfo::Find("xx-YY"), nullptr);
    EXPECT_EQ(&CultureInfo::CurrentCulture(), &CultureInfo::InvariantCulture());
    std::vector<std::string> codes;
    for (const CultureInfo* c : CultureInfo::SpecificCultures()) {
        // Looking up a listed culture must return the very same object, so cultures can be
        // compared by address.
        EXPECT_EQ(CultureInfo::Find(c->name), c);
        codes.push_back(c->isoCurrencySymbol);
    }
    // The order of the list is part of the expectation.
    EXPECT_EQ(codes, (std::vector<std::string>{"USD", "EUR", "VND"}));
}

namespace {

// Offers only the plain ToString, the smallest interface a formatted type can have. The engine::
// prefix is needed because the member of the same name hides the free function.
struct Score {
    int points;
    std::string ToString() const { return "Score(" + engine::ToString(points) + ")"; }
};

// Takes format and culture, and chooses its own default when an item gives no format.
struct Money {
    double amount;
    std::string ToString(std::string_view format, const CultureInfo& culture) const {
        return engine::ToString(amount, format.empty() ? "0.00" : format, culture) + " c";
    }
};

// Has a plain and a format overload but no culture; which one runs depends on whether the item
// carries a format.
struct Stamp {
    int day;
    std::string ToString() const { return "day " + engine::ToString(day); }
    std::string ToString(std::string_view format) const { return engine::ToString(day, format); }
};

}  // namespace

TEST(CompositeFormat, FillsItemsWithAlignmentFormatAndCulture) {
    EXPECT_EQ(Format("{1} +{0} SCORE", 100, "BIG ROCKS 2"), "BIG ROCKS 2 +100 SCORE");
    EXPECT_EQ(Format("{0}-{1}", 2, 3), "2-3");
    EXPECT_EQ(Format("{0,5:0.00}", -2.5), "-2.50");
    // The width is a minimum: 1.00 gets one leading space, while -2.50 above already fills five
    // characters.
    EXPECT_EQ(Format("{0,5:0.00}", 1), " 1.00");
    EXPECT_EQ(Format("{0,5:0.00} {1,5:0.00} ", 1.0f, -2.5f), " 1.00 -2.50 ");
    // A negative width pads on the right.
    EXPECT_EQ(Format("[{0,-4}]", "ab"), "[ab  ]");
    // Width counts characters, not bytes: the text has six bytes but three characters, so one
    // space is added.
    EXPECT_EQ(Format("[{0,4}]", "\xC4\x90\xE1\xBA\xA1t"), "[ \xC4\x90\xE1\xBA\xA1t]");  // "Đạt"
    // Doubled braces stand for literal ones, and the inner pair is the item.
    EXPECT_EQ(Format("{{{0}}}", 7), "{7}");
    EXPECT_EQ(Format("{0:00}:{1:00}", 5, 7), "05:07");
    // Null arguments print as nothing, which leaves the two separating spaces.
    EXPECT_EQ(Format("{0} {1} {2}", true, nullptr, static_cast<const char*>(nullptr)), "True  ");
    EXPECT_EQ(Format(EsEs(), "{0:N0} / {1}", 1234567, 1.5), "1.234.567 / 1,5");
    // The item {1} passes an empty format and Money falls back to 0.00. The last item passes 0, so
    // 2.5 prints as 3.
    EXPECT_EQ(Format("{0} {1} {1:0}", Score{3}, Money{2.5}), "Score(3) 2.50 c 3 c");
    EXPECT_EQ(Format("{0}|{0:00}", Stamp{7}), "day 7|07");
    EXPECT_EQ(Format("no items"), "no items");
}

TEST(CompositeFormat, MalformedFormatsFailWithoutThrowing) {
    Console::SetEcho(false);
    // Unclosed item, index past the arguments, lone brace, index that is not a number, missing
    // width, and so on. The X row is bad only because the argument is a double; an int would
    // accept it.
    const char* bad[] = {"{0", "{1}", "}", "{a}", "{0,}", "{0:X}", "{0,-}", "a{0:{}"};
    for (const char* f : bad) {
        EXPECT_FALSE(TryFormat(f, 1.5)) << f;
    }
    // On failure Format returns the format string itself and logs once. The {1} row tried above
    // would have raised this count if TryFormat logged.
    EXPECT_EQ(Format("x {1}", 1), "x {1}");
    EXPECT_EQ(Console::Count(LogLevel::Error, "Index (zero based)"), 1u);
}

namespace game_names {
// Scout follows Bomber and is therefore 6.
enum class Ship { Fighter, Bomber = 5, Scout };
enum class Layers : std::uint8_t { None = 0, Ground = 1, Air = 2, Water = 4 };
// Has no EnumText specialization, so it can only print as a number.
enum class Unnamed { A, B };
}  // namespace game_names

// The name table for Ship. A specialization must be declared before its first use, so it stands
// ahead of the test.
template <>
struct engine::EnumText<game_names::Ship> {
    static constexpr EnumEntry<game_names::Ship> entries[] = {
        {game_names::Ship::Fighter, "Fighter"},
        {game_names::Ship::Bomber, "Bomber"},
        {game_names::Ship::Scout, "Scout"}};
};

template <>
struct engine::EnumText<game_names::Layers> {
    static constexpr EnumEntry<game_names::Layers> entries[] = {
        {game_names::Layers::None, "None"},
        {game_names::Layers::Ground, "Ground"},
        {game_names::Layers::Air, "Air"},
        {game_names::Layers::Water, "Water"}};
    // Lets a value be split into several names, and lets a comma-separated list be combined when
    // parsing.
    static constexpr bool isFlags = true;
};

TEST(EnumText, PrintsAndParsesNamesAsCSharpDoes) {
    using game_names::Layers;
    using game_names::Ship;
    EXPECT_EQ(EnumToString(Ship::Bomber), "Bomber");
    // A value without a name prints as its number.
    EXPECT_EQ(EnumToString(static_cast<Ship>(9)), "9");
    EXPECT_EQ(EnumToString(game_names::Unnamed::B), "1");
    // 3 is Ground (1) plus Air (2). The 8 below matches no named bit and stays a number.
    EXPECT_EQ(EnumToString(static_cast<Layers>(3)), "Ground, Air");
    EXPECT_EQ(EnumToString(Layers::None), "None");
    EXPECT_EQ(EnumToString(static_cast<Layers>(8)), "8");
    // The hex form is padded to the size of the underlying type, eight digits for a four-byte int.
    EXPECT_EQ(Format("{0} {0:D} {0:X}", Ship::Scout), "Scout 6 00000006");
    EXPECT_FALSE(TryFormat("{0:N}", Ship::Scout));

    // Surrounding spaces are ignored, but letter case counts unless the second argument is true.
    EXPECT_EQ(EnumTryParse<Ship>(" Scout "), Ship::Scout);
    EXPECT_EQ(EnumTryParse<Ship>("scout"), std::nullopt);
    EXPECT_EQ(EnumTryParse<Ship>("scout", true), Ship::Scout);
    // Digits are read as the underlying value, not as a position in the table.
    EXPECT_EQ(EnumTryParse<Ship>("5"), Ship::Bomber);
    // Ground (1) and Water (4) combine to 5, which has no name of its own.
    EXPECT_EQ(EnumTryParse<Layers>("Ground, Water"), static_cast<Layers>(5));
    EXPECT_EQ(EnumTryParse<Ship>("Cruiser"), std::nullopt);
    EXPECT_EQ(EnumTryParse<Ship>(""), std::nullopt);
}

TEST(Join, PrintsEachItemInItsDefaultForm) {
    EXPECT_EQ(Join(", ", std::vector<int>{1, 2, 3}), "1, 2, 3");
    EXPECT_EQ(Join("/", std::vector<std::string>{"a", "b"}), "a/b");
    // A single item gets no separator, and the empty list below gives an empty string.
    EXPECT_EQ(Join("-", {"x"}), "x");
    EXPECT_EQ(Join("-", std::vector<double>{}), "");
}

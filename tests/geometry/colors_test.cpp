// Colour conversion: HSV both ways, hexadecimal text both ways, random colours.
#include <gtest/gtest.h>

#include "engine/base/base.h"
#include "geometry/colors.h"
#include "support/engine_fixture.h"

namespace {

using engine::Color;
using engine::Vector4;
namespace ColorUtils = Odlumex::Utils::ColorUtils;

// Expected values are worked out by hand: a byte b stands for b / 255, and hue runs from 0 to 1,
// not in degrees. Comparing channel by channel lets a failure name the channel, while SCOPED_TRACE
// names the case. Random colours are checked by seeding again and replaying the same numbers.
void ExpectColor(Color actual, Color expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

class ColorsTest : public engine::testing::EngineFixture {};

TEST_F(ColorsTest, HexToRGB) {
    // Four different channels, so a partly parsed or swapped result cannot pass for the fallback.
    const Color fallback(0.1f, 0.2f, 0.3f, 0.4f);
    struct Case {
        const char* text;
        Color expected;
    };
    const Case cases[] = {
        {"FF8000", {1, 128 / 255.0f, 0, 1}},
        {"ff800080", {1, 128 / 255.0f, 0, 128 / 255.0f}},
        {" F80 0", {15 / 255.0f, 128 / 255.0f, 0, 1}},  // blanks around a pair's digit
        {"GG0000", fallback},
        {"+F8000", fallback},  // no sign
        {"FF80\xC3\xA9" "0", fallback},  // six UTF-16 units, one of them not a digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectColor(ColorUtils::HexToRGB(c.text, fallback), c.expected);
    }
    // Text of the right length with a bad digit gives the fallback silently; a wrong length also
    // logs an error.
    EXPECT_EQ(ErrorCount(), 0u);

    // With no fallback given, unusable text becomes white.
    ExpectColor(ColorUtils::HexToRGB("FFF"), Color::white());
    ExpectColor(ColorUtils::HexToRGB("#FF8000", fallback), fallback);
    const auto lines = Lines(engine::LogLevel::Error);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Expected a 6 (RRGGBB) or 8 (RRGGBBAA) char string, got 3"),
              std::string::npos);
    EXPECT_NE(lines[1].find("Expected a 6 (RRGGBB) or 8 (RRGGBBAA) char string, got 7"),
              std::string::npos);
}

TEST(ColorsHex, RGBtoHexRoundsHalvesToEven) {
    struct Case {
        Color c;
        const char* hex;
    };
    // 2.5 going down to 2 and 3.5 going up to 4 together tell rounding to even from rounding
    // halves up.
    const Case cases[] = {
        {{1, 0.5f, 0, 1}, "FF8000FF"},      // 127.5 goes to 128
        {{2, -1, 0, 1}, "FF0000FF"},        // clamped
        {{2.5f / 255, 0, 0, 1}, "020000FF"},  // 2.5 goes to 2
        {{3.5f / 255, 0, 0, 0}, "04000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(ColorUtils::RGBtoHex(c.c), c.hex);
}

TEST(ColorsHsv, BothWays) {
    const Vector4 hsv = ColorUtils::RGBtoHSV({1, 0, 0.5f, 1});
    // Red is the largest channel, so hue is (0 - 0.5) / 6 = -1/12, which wraps to 11/12.
    EXPECT_NEAR(hsv.x, 11.0f / 12.0f, 1e-6);
    EXPECT_EQ(hsv.y, 1.0f);
    EXPECT_EQ(hsv.z, 1.0f);
    ExpectColor(ColorUtils::HSVtoRGB(hsv), {1, 0, 0.5f, 1});
    // Black defines neither hue nor saturation, so both take the default 1; alpha is kept.
    EXPECT_EQ(ColorUtils::RGBtoHSV({0, 0, 0, 0.5f}), Vector4(1, 1, 0, 0.5f));
    // Grey has a known saturation of 0, so just the hue 0.25 comes from the second argument and
    // its 0.5 is ignored.
    EXPECT_EQ(ColorUtils::RGBtoHSV({0.2f, 0.2f, 0.2f, 1}, {0.25f, 0.5f, 0, 0}),
              Vector4(0.25f, 0, 0.2f, 1));
    for (float value : {1.0f, 0.5f}) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(ColorUtils::HSVtoRGB({1, 1, value, 1}).Equals(ColorUtils::HSVtoRGB({0, 1, value, 1})));
    }
    struct Case {
        float hue;
        Color rgb;
    };
    // Hue 0.75 is 4.5 sixths, halfway from blue to magenta, hence red at 0.5.
    const Case sectors[] = {{0, {1, 0, 0, 1}},        {1 / 6.0f, {1, 1, 0, 1}}, {2 / 6.0f, {0, 1, 0, 1}},
                            {3 / 6.0f, {0, 1, 1, 1}}, {4 / 6.0f, {0, 0, 1, 1}}, {5 / 6.0f, {1, 0, 1, 1}},
                            {0.75f, {0.5f, 0, 1, 1}}};
    for (const Case& c : sectors) {
        SCOPED_TRACE(c.hue);
        ExpectColor(ColorUtils::HSVtoRGB({c.hue, 1, 1, 1}), c.rgb);
        EXPECT_NEAR(ColorUtils::RGBtoHSV(c.rgb).x, c.hue, 1e-6);
    }
}

TEST_F(ColorsTest, RandomDrawsChannelsInOrder) {
    engine::Random::InitState(7);
    const Color c = ColorUtils::Random();
    const Color alpha = ColorUtils::Random(0.25f);
    // The replay shows that the first colour used four numbers and the second three, its alpha
    // being given.
    engine::Random::InitState(7);
    float v[7];
    for (float& x : v) x = engine::Random::value();
    EXPECT_TRUE(c.Equals({v[0], v[1], v[2], v[3]}));
    EXPECT_TRUE(alpha.Equals({v[4], v[5], v[6], 0.25f}));
    engine::Random::InitState(7);
    EXPECT_TRUE(ColorUtils::Random(Color::white(), 2.0f).Equals(Color::white()));
    std::vector<Color> colors{Color::black(), Color::white()};
    // The list is changed in place, whereas the single colour below comes back as a result.
    Odlumex::Extensions::ColorExtensions::SetAlpha(colors, 0.5f);
    EXPECT_EQ(colors[0].a, 0.5f);
    EXPECT_EQ(colors[1].a, 0.5f);
    EXPECT_EQ(Odlumex::Extensions::ColorExtensions::SetAlpha(Color::white(), 0).a, 0.0f);
}

}  // namespace

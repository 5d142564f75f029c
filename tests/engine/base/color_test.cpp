/*
 * Checks conversion between float and byte colours, HSV conversion, and colour arithmetic. The
 * clamping rules differ by operation, and the cases pin down which ones limit their result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/base.h"

using namespace engine;

TEST(Color, ConvertsToBytesWithClampingAndRounding) {
    struct Case {
        float in;
        int byte;
    };
    // Values are scaled by 255 and rounded: 0.5 gives 127.5 and so 128, while 0.499 gives 127.2
    // and so 127. NaN becomes 0.
    const Case cases[] = {{0, 0},     {1, 255}, {0.5f, 128},     {0.499f, 127}, {1.2f, 255},
                          {-0.1f, 0}, {NAN, 0}, {1.0f / 255, 1}, {0.998f, 254}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const Color32 b = Color(c.in, c.in, c.in, c.in);
        EXPECT_EQ(b.r, c.byte);
        EXPECT_EQ(b.a, c.byte);
    }
    // Every byte value must survive the trip to float and back.
    for (int i = 0; i < 256; ++i) {
        const Color32 b(std::uint8_t(i), 0, 0, 255);
        ASSERT_EQ(Color32(Color(b)), b) << i;
    }
    const Color c = Color32(255, 51, 0, 128);
    EXPECT_FLOAT_EQ(c.g, 0.2f);
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
}

TEST(Color, HsvRoundTrips) {
    struct Case {
        Color rgb;
        float h, s, v;
    };
    // Hue is a fraction of a full turn. In the last row the spread is 0.2 and green is largest, so
    // hue is (2 + (0.3 - 0.2) / 0.2) / 6 = 2.5 / 6 and saturation is 0.2 / 0.4.
    const Case cases[] = {
        {Color::red(), 0, 1, 1},
        {Color::green(), 1.0f / 3, 1, 1},
        {Color::blue(), 2.0f / 3, 1, 1},
        {Color::magenta(), 5.0f / 6, 1, 1},
        {Color::gray(), 0, 0, 0.5f},
        {Color::black(), 0, 0, 0},
        {{0.2f, 0.4f, 0.3f}, 2.5f / 6, 0.5f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rgb.ToString());
        float h, s, v;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-5f);
        EXPECT_NEAR(s, c.s, 1e-5f);
        EXPECT_NEAR(v, c.v, 1e-5f);
        EXPECT_EQ(Color::HSVToRGB(h, s, v), c.rgb);
    }
    EXPECT_TRUE(Color::HSVToRGB(1.0f, 1, 1) == Color::red());  // hue wraps
    // The last argument lets values above 1 through; without it they are clamped to 1.
    EXPECT_FLOAT_EQ(Color::HSVToRGB(0, 0, 2, true).r, 2.0f);
    EXPECT_FLOAT_EQ(Color::HSVToRGB(0, 0, 2, false).r, 1.0f);
}

TEST(Color, ArithmeticAndLerp) {
    EXPECT_EQ(Color::white() * Color(0.5f, 0.25f, 1, 0.5f), Color(0.5f, 0.25f, 1, 0.5f));
    // Addition does not clamp, so the two alphas sum to 2.
    EXPECT_EQ(Color::red() + Color::blue(), Color(1, 0, 1, 2));
    EXPECT_EQ(Color::white() - Color::red(), Color(0, 1, 1, 0));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 2), Color::white());
    EXPECT_EQ(Color::Lerp(Color::clear(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Color32::Lerp({0, 0, 0, 0}, {255, 255, 255, 255}, 2), Color32(255, 255, 255, 255));
    // The factor is not clamped but the byte is: -200 is stored as 0.
    EXPECT_EQ(Color32::LerpUnclamped({0, 0, 0, 0}, {200, 0, 0, 0}, -1), Color32(0, 0, 0, 0));
}

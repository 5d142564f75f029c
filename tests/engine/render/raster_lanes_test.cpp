// The four-lane clamps give what the one-pixel forms give, bit for bit: clamping to [0, 1]
// and the byte conversion of Color32, at the values where they could part (NaN, -0, the
// infinities, 1 and the floats around it, and the rounding edges of every byte).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/base/color.h"
#include "engine/render/raster_lanes.h"
#include "engine/render/raster_round.h"
#include "engine/render/raster_wide.h"

#if defined(__SSE2__)

namespace engine::raster {
namespace {

std::vector<float> EdgeValues() {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                                 inf, -inf, 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::denorm_min(), 1e-30f, -1e-30f,
                                 std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                                 2.0f, -1.0f, 1e9f};
    // Floats around 0, 1 and every value where the scaled byte rounds to the next one.
    auto around = [&](float at) {
        float up = at, down = at;
        for (int k = 0; k < 40; ++k) {
            values.push_back(up), values.push_back(down);
            up = std::nextafter(up, inf), down = std::nextafter(down, -inf);
        }
    };
    around(0.0f);
    around(1.0f);
    for (int k = 0; k <= 255; ++k) around((float(k) + 0.5f) / 255.0f);
    // And a spread of the floats in between.
    for (std::uint32_t bits = 0; bits < std::bit_cast<std::uint32_t>(1.01f); bits += 4099)
        values.push_back(std::bit_cast<float>(bits));
    return values;
}

TEST(RasterLanes, ClampsMatchTheOnePixelForms) {
    const std::vector<float> values = EdgeValues();
    for (std::size_t i = 0; i < values.size(); i += 4) {
        float in[4], lanes[4];
        for (int k = 0; k < 4; ++k) in[k] = values[std::min(i + k, values.size() - 1)];
        _mm_storeu_ps(lanes, Saturate(F4(_mm_loadu_ps(in))).v);
        std::int32_t bytes[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), ToBytes(F4(_mm_loadu_ps(in))));
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(::testing::Message() << "value bits 0x" << std::hex
                                              << std::bit_cast<std::uint32_t>(in[k]));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(lanes[k]),
                      std::bit_cast<std::uint32_t>(Saturate(in[k])));
            EXPECT_EQ(bytes[k], Color32::ToByte(in[k]));
        }
    }
}

// The set-up's fixed-point rounding four values at a time against the one-value form: the
// same refusals (out of bounds, NaN, the infinities) and the same whole numbers, at halves
// either side of zero, the doubles just inside them and around 2^31 and the bounds.
TEST(RasterLanes, FixedPointRoundingMatchesTheOneValueForm) {
    if (!wide::Available8()) GTEST_SKIP() << "no eight-lane kernels on this CPU";
    const double inf = std::numeric_limits<double>::infinity();
    const double bounds[] = {std::ldexp(1.0, 30), std::ldexp(1.0, 46), std::ldexp(1.0, 50)};
    std::vector<double> values = {0.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN(), inf, -inf,
                                  std::numeric_limits<double>::denorm_min(), 1e300, -1e300};
    auto around = [&](double at) {
        for (const double v : {at, -at}) {
            values.push_back(v);
            values.push_back(std::nextafter(v, inf));
            values.push_back(std::nextafter(v, -inf));
        }
    };
    for (const double half : {0.5, 1.5, 2.5, 3.5, 1023.5}) around(half);
    for (const double big : {std::ldexp(1.0, 31), std::ldexp(1.0, 31) - 0.5, std::ldexp(1.0, 31) + 0.5,
                             std::ldexp(1.0, 31) - 1.0})
        around(big);
    for (const double bound : bounds) around(bound), around(bound - 0.5);
    for (const double bound : bounds) {
        // Each value with three ordinary ones, then the values four by four in turn.
        std::vector<double> groups;
        for (const double v : values) groups.insert(groups.end(), {7.5, v, -2.5, 0.25});
        groups.insert(groups.end(), values.begin(), values.end());
        while (groups.size() % 4 != 0) groups.push_back(1.0);
        for (std::size_t i = 0; i < groups.size(); i += 4) {
            std::int64_t one[4] = {}, four[4] = {};
            const bool oneOk = RoundWithin(&groups[i], 4, bound, one);
            SCOPED_TRACE(::testing::Message() << "bound 2^" << std::ilogb(bound) << ", values " << groups[i]
                                              << " " << groups[i + 1] << " " << groups[i + 2] << " "
                                              << groups[i + 3]);
            ASSERT_EQ(wide::RoundWithin8(&groups[i], 4, bound, four), oneOk);
            if (oneOk) {
                for (int k = 0; k < 4; ++k) EXPECT_EQ(four[k], one[k]) << "lane " << k;
            }
        }
    }
}

}  // namespace
}  // namespace engine::raster

#endif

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

}  // namespace
}  // namespace engine::raster

#endif

#pragma once
// Private to the rasteriser: how vertex positions and values become fixed point, in the one
// form every kernel's set-up reproduces. Header-only and free of engine headers, as the
// AVX2 file includes it (see raster_lanes.h).
#include <cmath>
#include <cstdint>

namespace engine::raster {
namespace {

// std::llround for |v| < 2^52 (halves away from zero), without the library call: every draw
// rounds a few dozen values.
inline std::int64_t RoundHalfAway(double v) {
    const auto whole = static_cast<std::int64_t>(v);  // towards zero
    const double rest = v - double(whole);             // exact below 2^52
    return whole + (rest >= 0.5) - (rest <= -0.5);
}

// Rounds `count` values into `out`, or returns false when one is not below `limit` in
// magnitude (NaN included); what `out` holds then is not to be used.
inline bool RoundWithin(const double* values, int count, double limit, std::int64_t* out) {
    for (int i = 0; i < count; ++i) {
        if (!(std::fabs(values[i]) < limit)) return false;
        out[i] = RoundHalfAway(values[i]);
    }
    return true;
}

}  // namespace
}  // namespace engine::raster

// Compiled for AVX2 where the target is x86-64 (and without fused multiply-add, which would
// round differently from the other forms); a stub that is never picked elsewhere. Nothing
// with external linkage but the two entry points may come from this file: any inline
// function emitted here could stand in for the same one elsewhere and run on a CPU without
// these instructions.
#include "engine/render/raster_wide.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "engine/render/raster_lanes.h"

namespace engine::raster {
namespace {

struct F8 {
    __m256 v;
    F8() = default;
    F8(__m256 x) : v(x) {}
    F8(float f) : v(_mm256_set1_ps(f)) {}
};
struct M8 {
    __m256 m;
};
inline F8 operator+(F8 a, F8 b) {
    return _mm256_add_ps(a.v, b.v);
}
inline F8 operator-(F8 a, F8 b) {
    return _mm256_sub_ps(a.v, b.v);
}
inline F8 operator*(F8 a, F8 b) {
    return _mm256_mul_ps(a.v, b.v);
}
inline F8 operator/(F8 a, F8 b) {
    return _mm256_div_ps(a.v, b.v);
}
inline M8 operator&&(M8 a, M8 b) {
    return {_mm256_and_ps(a.m, b.m)};
}
inline M8 NotLe(F8 a, F8 b) {
    return {_mm256_cmp_ps(a.v, b.v, _CMP_NLE_UQ)};
}
inline M8 Gt(F8 a, F8 b) {
    return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OQ)};
}
inline M8 Lt(F8 a, F8 b) {
    return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)};
}
inline F8 Sel(M8 m, F8 a, F8 b) {
    return _mm256_blendv_ps(b.v, a.v, m.m);
}
inline F8 Abs(F8 a) {
    return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a.v);
}

inline F8 Channel(__m256i pixels, int shift) {
    return _mm256_cvtepi32_ps(
        _mm256_and_si256(_mm256_srli_epi32(pixels, shift), _mm256_set1_epi32(0xff)));
}
// Color32's conversion on each lane: clamped, scaled to 0..255 and rounded half up.
inline __m256i ToBytes(F8 f) {
    const __m256 scaled =
        _mm256_add_ps(_mm256_mul_ps(f.v, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f));
    const __m256 below = _mm256_cmp_ps(f.v, _mm256_set1_ps(1.0f), _CMP_LT_OQ);
    const __m256i rounded = _mm256_cvttps_epi32(_mm256_blendv_ps(_mm256_set1_ps(255.0f), scaled, below));
    return _mm256_and_si256(
        _mm256_castps_si256(_mm256_cmp_ps(f.v, _mm256_setzero_ps(), _CMP_GT_OQ)), rounded);
}
inline __m256i Pack8(const Rgba<F8>& c) {
    return _mm256_or_si256(
        _mm256_or_si256(ToBytes(c.r), _mm256_slli_epi32(ToBytes(c.g), 8)),
        _mm256_or_si256(_mm256_slli_epi32(ToBytes(c.b), 16), _mm256_slli_epi32(ToBytes(c.a), 24)));
}

inline __m256i Load(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

// No texel of the four has any alpha: the sample is transparent whatever its weights.
inline bool Clear(__m256i c0, __m256i c1, __m256i c2, __m256i c3) {
    const __m256i any = _mm256_or_si256(_mm256_or_si256(c0, c1), _mm256_or_si256(c2, c3));
    return _mm256_testz_si256(any, _mm256_set1_epi32(int(0xff000000u)));
}

inline Rgba<F8> Sum(__m256i c0, __m256i c1, __m256i c2, __m256i c3, F8 k0, F8 k1, F8 k2, F8 k3) {
    auto sum = [&](int shift) {
        return Channel(c0, shift) * k0 + Channel(c1, shift) * k1 + Channel(c2, shift) * k2 +
               Channel(c3, shift) * k3;
    };
    return {sum(0), sum(8), sum(16), sum(24)};
}

// Shades `count` (1..8) pixels at `out` from their texels and writes the ones drawn.
inline void Shade(std::uint32_t* out, int count, const Rgba<F8>& texel,
                  const Rgba<float>& color, const Shading& fx) {
    M8 draw = NotLe(texel.a, F8(0.0f));
    const int drawn = _mm256_movemask_ps(draw.m);
    if (drawn == 0) return;
    __m256i before;
    if (count == 8) {
        before = Load(out);
    } else {
        alignas(32) std::uint32_t old[8] = {};
        std::memcpy(old, out, static_cast<std::size_t>(count) * 4);
        before = Load(old);
    }
    const F8 byte(kByte);
    const Rgba<F8> dst{Channel(before, 0) * byte, Channel(before, 8) * byte,
                       Channel(before, 16) * byte, Channel(before, 24) * byte};
    const Rgba<F8> shaded = ShadeSpan(color, texel, F8(0.0f), F8(0.0f), dst, fx, draw);
    const __m256i merged = _mm256_blendv_epi8(before, Pack8(shaded), _mm256_castps_si256(draw.m));
    if (count == 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), merged);
    } else {
        alignas(32) std::uint32_t bytes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), merged);
        std::memcpy(out, bytes, static_cast<std::size_t>(count) * 4);
    }
}

}  // namespace

namespace wide {

bool Available() {
    return __builtin_cpu_supports("avx2");
}

void DrawRow(const SeparableRow& r) {
    const Shading& fx = *r.fx;
    const Rgba<float> color{r.color[0], r.color[1], r.color[2], r.color[3]};
    const F8 ty1(1 - r.ty), ty0(r.ty), byte(kByte);
    int x = 0;
    if (r.unscaled && r.count > 0) {
        // The weights hold along the row and the texels lie side by side.
        const float tx = r.tx[0];
        const F8 w0((1 - tx) * (1 - r.ty) * kByte), w1(tx * (1 - r.ty) * kByte),
            w2((1 - tx) * r.ty * kByte), w3(tx * r.ty * kByte);
        const int step = r.point ? 0 : 1;
        for (int column = r.firstColumn;
             x + 8 <= r.count && column >= 0 && column + 7 + step < r.textureWidth;
             x += 8, column += 8) {
            const __m256i c0 = Load(r.rowA + column), c1 = Load(r.rowA + column + step),
                          c2 = Load(r.rowB + column), c3 = Load(r.rowB + column + step);
            if (Clear(c0, c1, c2, c3)) continue;
            Shade(r.pixels + x, 8, Sum(c0, c1, c2, c3, w0, w1, w2, w3), color, fx);
        }
    }
    const int* rowA = reinterpret_cast<const int*>(r.rowA);
    const int* rowB = reinterpret_cast<const int*>(r.rowB);
    for (; x < r.count; x += 8) {
        const __m256i xa = Load(r.xa + x), xb = Load(r.xb + x);
        const __m256i c0 = _mm256_i32gather_epi32(rowA, xa, 4),
                      c1 = _mm256_i32gather_epi32(rowA, xb, 4),
                      c2 = _mm256_i32gather_epi32(rowB, xa, 4),
                      c3 = _mm256_i32gather_epi32(rowB, xb, 4);
        if (Clear(c0, c1, c2, c3)) continue;
        const F8 tx0(_mm256_loadu_ps(r.tx + x)), tx1 = F8(1.0f) - tx0;
        Shade(r.pixels + x, r.count - x < 8 ? r.count - x : 8,
              Sum(c0, c1, c2, c3, tx1 * ty1 * byte, tx0 * ty1 * byte, tx1 * ty0 * byte,
                  tx0 * ty0 * byte),
              color, fx);
    }
}

}  // namespace wide
}  // namespace engine::raster

#else

namespace engine::raster::wide {

bool Available() {
    return false;
}
void DrawRow(const SeparableRow&) {}

}  // namespace engine::raster::wide

#endif

// Compiled for AVX2 where the target is x86-64 (and without fused multiply-add, which would
// round differently from the other forms); a stub that is never picked elsewhere. Nothing
// with external linkage but the two entry points may come from this file: any inline
// function emitted here could stand in for the same one elsewhere and run on a CPU without
// these instructions.
#include "engine/render/raster_wide.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include <cstdint>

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

// One byte of each pixel (at bit kShift) as a float, in one integer step.
template <int kShift>
inline F8 Channel(__m256i pixels) {
    if constexpr (kShift == 0) {
        return _mm256_cvtepi32_ps(_mm256_and_si256(pixels, _mm256_set1_epi32(0xff)));
    } else if constexpr (kShift == 24) {
        return _mm256_cvtepi32_ps(_mm256_srli_epi32(pixels, 24));
    } else {
        constexpr char k = kShift / 8, z = char(0x80);
        const __m256i pick = _mm256_setr_epi8(k, z, z, z, k + 4, z, z, z, k + 8, z, z, z, k + 12, z, z, z,
                                              k, z, z, z, k + 4, z, z, z, k + 8, z, z, z, k + 12, z, z, z);
        return _mm256_cvtepi32_ps(_mm256_shuffle_epi8(pixels, pick));
    }
}
template <int kShift>
inline F8 Sum4(__m256i c0, __m256i c1, __m256i c2, __m256i c3, F8 k0, F8 k1, F8 k2, F8 k3) {
    return Channel<kShift>(c0) * k0 + Channel<kShift>(c1) * k1 + Channel<kShift>(c2) * k2 +
           Channel<kShift>(c3) * k3;
}
inline F8 Saturate(F8 v) {
    return _mm256_min_ps(_mm256_set1_ps(1.0f), _mm256_max_ps(_mm256_setzero_ps(), v.v));
}
// Color32's conversion on each lane, as the four-lane form does it: the scaled value clamped.
inline __m256i ToBytes(F8 f) {
    const __m256 scaled =
        _mm256_add_ps(_mm256_mul_ps(f.v, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f));
    return _mm256_cvttps_epi32(
        _mm256_min_ps(_mm256_max_ps(scaled, _mm256_setzero_ps()), _mm256_set1_ps(255.0f)));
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

// Every lane reads two neighbouring texels.
inline bool Adjacent(__m256i xa, __m256i xb) {
    const __m256i next = _mm256_add_epi32(xa, _mm256_set1_epi32(1));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(next, xb)) == -1;
}

// The texels at columns at[k] and at[k] + 1 of `row`, for eight lanes: each pair is one
// 64-bit read, sorted into the left and the right texels (cheaper than two gathers).
inline void Pairs(const std::uint32_t* row, const int* at, __m256i& left, __m256i& right) {
    auto two = [&](int k) {
        const __m128d lo = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at[k])));
        return _mm_castpd_ps(_mm_loadh_pd(lo, reinterpret_cast<const double*>(row + at[k + 1])));
    };
    // Lanes 0, 1 and 4, 5 beside 2, 3 and 6, 7, so the even and odd words come out in order.
    const __m256 x = _mm256_set_m128(two(4), two(0)), y = _mm256_set_m128(two(6), two(2));
    left = _mm256_castps_si256(_mm256_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0)));
    right = _mm256_castps_si256(_mm256_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1)));
}

inline Rgba<F8> Sum(__m256i c0, __m256i c1, __m256i c2, __m256i c3, F8 k0, F8 k1, F8 k2, F8 k3) {
    return {Sum4<0>(c0, c1, c2, c3, k0, k1, k2, k3), Sum4<8>(c0, c1, c2, c3, k0, k1, k2, k3),
            Sum4<16>(c0, c1, c2, c3, k0, k1, k2, k3), Sum4<24>(c0, c1, c2, c3, k0, k1, k2, k3)};
}

// The first `count` (0..8) lanes.
inline __m256i FirstLanes(int count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Shades `count` (1..8) pixels at `out` from their texels and writes the ones drawn. A short
// group reads and writes its pixels through a lane mask; the lanes past it read as zero.
[[gnu::always_inline]] inline void Shade(std::uint32_t* out, int count, const Rgba<F8>& texel,
                                         const Rgba<float>& color, const Shading& fx) {
    M8 draw = NotLe(texel.a, F8(0.0f));
    if (_mm256_movemask_ps(draw.m) == 0) return;
    const Rgba<F8> s = Shaded(color, texel, F8(0.0f), F8(0.0f), fx, draw);
    const bool whole = count == 8;
    const __m256i lanes = whole ? _mm256_set1_epi32(-1) : FirstLanes(count);
    const int used = _mm256_movemask_ps(_mm256_castsi256_ps(lanes));
    auto store = [&](__m256i pixels) {
        if (whole) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), pixels);
        } else {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out), lanes, pixels);
        }
    };
    // Alpha clamps to 1 on every lane written: blending keeps nothing of the target (its
    // share is a product with zero), so it is not read.
    if (!fx.additive &&
        (_mm256_movemask_ps(_mm256_cmp_ps(s.a.v, _mm256_set1_ps(1.0f), _CMP_GE_OQ)) & used) == used) {
        store(Pack8({Saturate(s.r), Saturate(s.g), Saturate(s.b), F8(1.0f)}));
        return;
    }
    const __m256i before =
        whole ? Load(out) : _mm256_maskload_epi32(reinterpret_cast<const int*>(out), lanes);
    const F8 byte(kByte);
    const Rgba<F8> dst{Channel<0>(before) * byte, Channel<8>(before) * byte,
                       Channel<16>(before) * byte, Channel<24>(before) * byte};
    const Rgba<F8> blended = Blend(s, dst, fx.additive, draw);
    store(_mm256_blendv_epi8(before, Pack8(blended), _mm256_castps_si256(draw.m)));
}

}  // namespace

namespace wide {

bool Available() {
    return __builtin_cpu_supports("avx2");
}

namespace {

// One row of the quad: texture rows a and b weighted by ty.
void DrawRow(const SeparableQuad& r, std::uint32_t* pixels, const std::uint32_t* rowA,
             const std::uint32_t* rowB, float ty, const Rgba<float>& color) {
    const Shading& fx = *r.fx;
    const F8 ty1(1 - ty), ty0(ty), byte(kByte);
    int x = 0;
    if (r.unscaled && r.count > 0) {
        // The weights hold along the row and the texels lie side by side.
        const float tx = r.tx[0];
        const F8 w0((1 - tx) * (1 - ty) * kByte), w1(tx * (1 - ty) * kByte),
            w2((1 - tx) * ty * kByte), w3(tx * ty * kByte);
        const int step = r.point ? 0 : 1;
        for (int column = r.firstColumn;
             x + 8 <= r.count && column >= 0 && column + 7 + step < r.textureWidth;
             x += 8, column += 8) {
            const __m256i c0 = Load(rowA + column), c1 = Load(rowA + column + step),
                          c2 = Load(rowB + column), c3 = Load(rowB + column + step);
            if (Clear(c0, c1, c2, c3)) continue;
            Shade(pixels + x, 8, Sum(c0, c1, c2, c3, w0, w1, w2, w3), color, fx);
        }
    }
    const bool sameRow = rowA == rowB;
    const int* gatherA = reinterpret_cast<const int*>(rowA);
    const int* gatherB = reinterpret_cast<const int*>(rowB);
    for (; x < r.count; x += 8) {
        __m256i c0, c1, c2, c3;
        const __m256i xa = Load(r.xa + x);
        if (r.point) {
            // One texel per sample: every tap reads it.
            c0 = c1 = c2 = c3 = _mm256_i32gather_epi32(gatherA, xa, 4);
        } else {
            const __m256i xb = Load(r.xb + x);
            if (Adjacent(xa, xb)) {
                Pairs(rowA, r.xa + x, c0, c1);
                if (sameRow) {
                    c2 = c0, c3 = c1;
                } else {
                    Pairs(rowB, r.xa + x, c2, c3);
                }
            } else {
                c0 = _mm256_i32gather_epi32(gatherA, xa, 4), c1 = _mm256_i32gather_epi32(gatherA, xb, 4);
                c2 = _mm256_i32gather_epi32(gatherB, xa, 4), c3 = _mm256_i32gather_epi32(gatherB, xb, 4);
            }
        }
        if (Clear(c0, c1, c2, c3)) continue;
        const F8 tx0(_mm256_loadu_ps(r.tx + x)), tx1 = F8(1.0f) - tx0;
        Shade(pixels + x, r.count - x < 8 ? r.count - x : 8,
              Sum(c0, c1, c2, c3, tx1 * ty1 * byte, tx0 * ty1 * byte, tx1 * ty0 * byte,
                  tx0 * ty0 * byte),
              color, fx);
    }
}

}  // namespace

void DrawQuad(const SeparableQuad& r) {
    const Rgba<float> color{r.color[0], r.color[1], r.color[2], r.color[3]};
    for (int j = 0; j < r.rows; ++j) {
        if (r.rowA[j] == nullptr) continue;
        DrawRow(r, r.pixels + static_cast<std::ptrdiff_t>(j) * r.stride, r.rowA[j], r.rowB[j],
                r.ty[j], color);
    }
}

}  // namespace wide
}  // namespace engine::raster

#else

namespace engine::raster::wide {

bool Available() {
    return false;
}
void DrawQuad(const SeparableQuad&) {}

}  // namespace engine::raster::wide

#endif

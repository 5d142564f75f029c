// Compiled for AVX-512 (foundation and byte/word instructions) where the target is x86-64,
// without fused multiply-add, which would round differently from the other forms; a stub
// that is never picked elsewhere. As with the eight-lane file, nothing with external linkage
// but the two entry points may come from here.
#include "engine/render/raster_wide.h"

#if defined(__AVX512F__) && defined(__AVX512BW__)
// The compiler's own AVX-512 intrinsics start their results from a self-initialised
// "undefined" vector, which it then warns of wherever they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <cstdint>

#include "engine/render/raster_lanes.h"
#include "engine/render/raster_wide_rows.h"

namespace engine::raster {
namespace {

struct F16 {
    __m512 v;
    F16() = default;
    F16(__m512 x) : v(x) {}
    F16(float f) : v(_mm512_set1_ps(f)) {}
};
struct M16 {
    __mmask16 m;
};
inline F16 operator+(F16 a, F16 b) {
    return _mm512_add_ps(a.v, b.v);
}
inline F16 operator-(F16 a, F16 b) {
    return _mm512_sub_ps(a.v, b.v);
}
inline F16 operator*(F16 a, F16 b) {
    return _mm512_mul_ps(a.v, b.v);
}
inline F16 operator/(F16 a, F16 b) {
    return _mm512_div_ps(a.v, b.v);
}
inline M16 operator&&(M16 a, M16 b) {
    return {static_cast<__mmask16>(a.m & b.m)};
}
inline M16 NotLe(F16 a, F16 b) {
    return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_NLE_UQ)};
}
inline M16 Gt(F16 a, F16 b) {
    return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_GT_OQ)};
}
inline M16 Lt(F16 a, F16 b) {
    return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_LT_OQ)};
}
inline F16 Sel(M16 m, F16 a, F16 b) {
    return _mm512_mask_blend_ps(m.m, b.v, a.v);
}
inline F16 Abs(F16 a) {
    return _mm512_abs_ps(a.v);
}
// maxps(0, v) is v unless 0 > v, so NaN and -0 pass; minps(1, x) is x unless 1 < x: the
// four-lane form's operand order.
inline F16 Saturate(F16 v) {
    return _mm512_min_ps(_mm512_set1_ps(1.0f), _mm512_max_ps(_mm512_setzero_ps(), v.v));
}

// The sixteen lanes raster_wide_rows.h asks for.
struct Avx512 {
    using F = F16;
    using M = M16;
    using I = __m512i;
    static constexpr int kLanes = 16;

    static I Load(const void* p) { return _mm512_loadu_si512(p); }
    static F LoadF(const float* p) { return _mm512_loadu_ps(p); }

    // One byte of each pixel (at bit kShift) as a float, in one integer step.
    template <int kShift>
    static F Channel(I pixels) {
        if constexpr (kShift == 0) {
            return _mm512_cvtepi32_ps(_mm512_and_si512(pixels, _mm512_set1_epi32(0xff)));
        } else if constexpr (kShift == 24) {
            return _mm512_cvtepi32_ps(_mm512_srli_epi32(pixels, 24));
        } else {
            constexpr char k = kShift / 8, z = char(0x80);
            const __m512i pick = _mm512_broadcast_i32x4(
                _mm_setr_epi8(k, z, z, z, k + 4, z, z, z, k + 8, z, z, z, k + 12, z, z, z));
            return _mm512_cvtepi32_ps(_mm512_shuffle_epi8(pixels, pick));
        }
    }
    // Color32's conversion on each lane, as the four-lane form does it: the scaled value clamped.
    static I ToBytes(F f) {
        const __m512 scaled =
            _mm512_add_ps(_mm512_mul_ps(f.v, _mm512_set1_ps(255.0f)), _mm512_set1_ps(0.5f));
        return _mm512_cvttps_epi32(
            _mm512_min_ps(_mm512_max_ps(scaled, _mm512_setzero_ps()), _mm512_set1_ps(255.0f)));
    }
    static I Pack(const Rgba<F>& c) {
        return _mm512_or_si512(
            _mm512_or_si512(ToBytes(c.r), _mm512_slli_epi32(ToBytes(c.g), 8)),
            _mm512_or_si512(_mm512_slli_epi32(ToBytes(c.b), 16), _mm512_slli_epi32(ToBytes(c.a), 24)));
    }

    static bool Clear(I c0, I c1, I c2, I c3) {
        const __m512i any = _mm512_or_si512(_mm512_or_si512(c0, c1), _mm512_or_si512(c2, c3));
        return _mm512_test_epi32_mask(any, _mm512_set1_epi32(int(0xff000000u))) == 0;
    }
    static bool Adjacent(I xa, I xb) {
        const __m512i next = _mm512_add_epi32(xa, _mm512_set1_epi32(1));
        return _mm512_cmpeq_epi32_mask(next, xb) == 0xffff;
    }
    // Each pair is one 64-bit read, sorted into the left and the right texels (cheaper than
    // two gathers).
    static void Pairs(const std::uint32_t* row, const int* at, I& left, I& right) {
        auto two = [&](int k) {
            const __m128d lo = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at[k])));
            return _mm_castpd_ps(_mm_loadh_pd(lo, reinterpret_cast<const double*>(row + at[k + 1])));
        };
        // Lanes k, k + 1 of each quarter beside k + 2, k + 3, so the even and odd words come
        // out in order.
        auto quarters = [](__m128 a, __m128 b, __m128 c, __m128 d) {
            const __m512 low = _mm512_insertf32x4(_mm512_castps128_ps512(a), b, 1);
            return _mm512_insertf32x4(_mm512_insertf32x4(low, c, 2), d, 3);
        };
        const __m512 x = quarters(two(0), two(4), two(8), two(12));
        const __m512 y = quarters(two(2), two(6), two(10), two(14));
        left = _mm512_castps_si512(_mm512_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0)));
        right = _mm512_castps_si512(_mm512_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    static I Gather(const std::uint32_t* row, I at) {
        return _mm512_i32gather_epi32(at, row, 4);
    }
    // Reads each group's texels by the pairs and gathers above.
    static constexpr bool kWindows = false;
    static constexpr bool kPairGathers = false;

    using Lanes = __mmask16;
    static Lanes First(int count) { return static_cast<__mmask16>((1u << count) - 1); }
    static bool Any(M m) { return m.m != 0; }
    static bool AllOpaque(F a, Lanes lanes) {
        return (_mm512_cmp_ps_mask(a.v, _mm512_set1_ps(1.0f), _CMP_GE_OQ) & lanes) == lanes;
    }
    static I LoadPixels(const std::uint32_t* p, bool whole, Lanes lanes) {
        return whole ? Load(p) : _mm512_maskz_loadu_epi32(lanes, p);
    }
    static void StorePixels(std::uint32_t* p, bool, Lanes lanes, I words) {
        _mm512_mask_storeu_epi32(p, lanes, words);
    }
    static I Merge(I before, I after, M draw) { return _mm512_mask_blend_epi32(draw.m, before, after); }
    // Masked writes are as cheap as whole ones.
    static constexpr bool kWholeGroupWrites = false;

    static I Shift8(I v) { return _mm512_srai_epi32(v, 8); }
    static I Low8(I v) { return _mm512_and_si512(v, _mm512_set1_epi32(0xff)); }
    static F ToFloat(I v) { return _mm512_cvtepi32_ps(v); }
    static I Clamp(I v, int hi) {
        return _mm512_min_epi32(_mm512_max_epi32(v, _mm512_setzero_si512()), _mm512_set1_epi32(hi));
    }
    static I Plus(I v, int n) { return _mm512_add_epi32(v, _mm512_set1_epi32(n)); }
    static I Times(I v, int n) { return _mm512_mullo_epi32(v, _mm512_set1_epi32(n)); }
    static I Add(I a, I b) { return _mm512_add_epi32(a, b); }
    static M Outside(I lo, I hi, int from, int to) {
        return {static_cast<__mmask16>(_mm512_cmplt_epi32_mask(hi, _mm512_set1_epi32(from)) |
                                       _mm512_cmpge_epi32_mask(lo, _mm512_set1_epi32(to)))};
    }
    static M Either(M a, M b) { return {static_cast<__mmask16>(a.m | b.m)}; }
    static I GatherWhere(const std::uint32_t* row, I at, M skip) {
        return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), static_cast<__mmask16>(~skip.m), at, row, 4);
    }
};

}  // namespace

namespace wide {

bool Available16() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

void DrawQuad16(const SeparableQuad& quad) {
    DrawRows<Avx512>(quad);
}

void DrawTriangleRun16(const TriangleRun& run) {
    DrawTriangleRun<Avx512>(run);
}

}  // namespace wide
}  // namespace engine::raster

#else

namespace engine::raster::wide {

bool Available16() {
    return false;
}
void DrawQuad16(const SeparableQuad&) {}
void DrawTriangleRun16(const TriangleRun&) {}

}  // namespace engine::raster::wide

#endif

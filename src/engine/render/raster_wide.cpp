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
#include "engine/render/raster_wide_rows.h"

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
inline F8 Saturate(F8 v) {
    return _mm256_min_ps(_mm256_set1_ps(1.0f), _mm256_max_ps(_mm256_setzero_ps(), v.v));
}
// minps(1, v) is v unless 1 < v: Saturate's upper half, and the generic form's answer.
inline F8 AtMostOne(F8 v) {
    return _mm256_min_ps(_mm256_set1_ps(1.0f), v.v);
}

// The eight lanes raster_wide_rows.h asks for.
struct Avx2 {
    using F = F8;
    using M = M8;
    using I = __m256i;
    static constexpr int kLanes = 8;

    static I Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    static F LoadF(const float* p) { return _mm256_loadu_ps(p); }

    // One byte of each pixel (at bit kShift) as a float, in one integer step.
    template <int kShift>
    static F Channel(I pixels) {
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
    // Color32's conversion of the four channels into each lane's word. The four-lane form
    // clamps the scaled value to [0, 255] and truncates; here only the top is clamped
    // (minps(255, x) keeps x unless 255 < x, NaN included) and the saturating packs take
    // care of the rest: a value below 0 truncates to 0 or to a negative word, and NaN to
    // the negative 0x80000000, both of which pack to 0, as the clamp to 0 gives.
    static I ToWords(F f) {
        const __m256 scaled =
            _mm256_add_ps(_mm256_mul_ps(f.v, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f));
        return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_set1_ps(255.0f), scaled));
    }
    static I Pack(const Rgba<F>& c) {
        // Within each half: r, g then b, a as 16 bits, then all four as bytes, r0-3 g0-3
        // b0-3 a0-3, sorted into pixels.
        const __m256i rg = _mm256_packus_epi32(ToWords(c.r), ToWords(c.g));
        const __m256i ba = _mm256_packus_epi32(ToWords(c.b), ToWords(c.a));
        const __m256i bytes = _mm256_packus_epi16(rg, ba);
        const __m256i pixels = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,
                                                0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
        return _mm256_shuffle_epi8(bytes, pixels);
    }

    static bool Clear(I c0, I c1, I c2, I c3) {
        const __m256i any = _mm256_or_si256(_mm256_or_si256(c0, c1), _mm256_or_si256(c2, c3));
        return _mm256_testz_si256(any, _mm256_set1_epi32(int(0xff000000u)));
    }
    static bool Adjacent(I xa, I xb) {
        const __m256i next = _mm256_add_epi32(xa, _mm256_set1_epi32(1));
        return _mm256_movemask_epi8(_mm256_cmpeq_epi32(next, xb)) == -1;
    }
    // Each pair is one 64-bit read, sorted into the left and the right texels (cheaper than
    // two gathers).
    static void Pairs(const std::uint32_t* row, const int* at, I& left, I& right) {
        auto two = [&](int k) {
            const __m128d lo = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at[k])));
            return _mm_castpd_ps(_mm_loadh_pd(lo, reinterpret_cast<const double*>(row + at[k + 1])));
        };
        // Lanes 0, 1 and 4, 5 beside 2, 3 and 6, 7, so the even and odd words come out in order.
        const __m256 x = _mm256_set_m128(two(4), two(0)), y = _mm256_set_m128(two(6), two(2));
        left = _mm256_castps_si256(_mm256_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0)));
        right = _mm256_castps_si256(_mm256_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    static I Gather(const std::uint32_t* row, I at) {
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), at, 4);
    }

    // A group's texels read as sixteen words in two loads and sorted with permutes: far
    // cheaper here than sixteen separate reads or gathers. Both loads stay inside the row.
    static constexpr bool kWindows = true;
    static constexpr int kWindow = 16;
    static int WindowBase(int lowest, int width) {
        return width < kWindow ? -1 : (lowest < width - kWindow ? lowest : width - kWindow);
    }
    static bool InWindow(I ia, I ib) {
        return _mm256_testz_si256(_mm256_or_si256(ia, ib), _mm256_set1_epi32(~(kWindow - 1)));
    }
    struct Window {
        I ia, ib;
        // Lanes whose place is in the second eight words; null when every place is in the
        // first eight, which alone are read then.
        I highA, highB;
        bool narrow;
    };
    static Window Place(I ia, I ib) {
        Window w{ia, ib, _mm256_setzero_si256(), _mm256_setzero_si256(),
                 static_cast<bool>(_mm256_testz_si256(_mm256_or_si256(ia, ib), _mm256_set1_epi32(~7)))};
        if (!w.narrow) {
            w.highA = _mm256_cmpgt_epi32(ia, _mm256_set1_epi32(7));
            w.highB = _mm256_cmpgt_epi32(ib, _mm256_set1_epi32(7));
        }
        return w;
    }
    static void Pick(const std::uint32_t* from, const Window& w, I& left, I& right) {
        const I low = Load(from);
        if (w.narrow) {
            left = _mm256_permutevar8x32_epi32(low, w.ia);
            right = _mm256_permutevar8x32_epi32(low, w.ib);
            return;
        }
        const I high = Load(from + 8);
        left = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, w.ia),
                                  _mm256_permutevar8x32_epi32(high, w.ia), w.highA);
        right = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, w.ib),
                                   _mm256_permutevar8x32_epi32(high, w.ib), w.highB);
    }

    struct Lanes {
        __m256i mask;
        int bits;
    };
    static Lanes First(int count) {
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        return {mask, _mm256_movemask_ps(_mm256_castsi256_ps(mask))};
    }
    static bool Any(M m) { return _mm256_movemask_ps(m.m) != 0; }
    static bool AllOpaque(F a, const Lanes& lanes) {
        return (_mm256_movemask_ps(_mm256_cmp_ps(a.v, _mm256_set1_ps(1.0f), _CMP_GE_OQ)) & lanes.bits) ==
               lanes.bits;
    }
    static I LoadPixels(const std::uint32_t* p, bool whole, const Lanes& lanes) {
        return whole ? Load(p) : _mm256_maskload_epi32(reinterpret_cast<const int*>(p), lanes.mask);
    }
    static void StorePixels(std::uint32_t* p, bool whole, const Lanes& lanes, I words) {
        if (whole) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), words);
        } else {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(p), lanes.mask, words);
        }
    }
    static I Merge(I before, I after, M draw) {
        return _mm256_blendv_epi8(before, after, _mm256_castps_si256(draw.m));
    }
    // Masked stores cost here about as much as a dozen whole ones.
    static constexpr bool kWholeGroupWrites = true;
    static M Within(const Lanes& lanes) { return {_mm256_castsi256_ps(lanes.mask)}; }

    static I Shift8(I v) { return _mm256_srai_epi32(v, 8); }
    static I Low8(I v) { return _mm256_and_si256(v, _mm256_set1_epi32(0xff)); }
    static F ToFloat(I v) { return _mm256_cvtepi32_ps(v); }
    static I Clamp(I v, int hi) {
        return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(hi));
    }
    static I Plus(I v, int n) { return _mm256_add_epi32(v, _mm256_set1_epi32(n)); }
    static I Times(I v, int n) { return _mm256_mullo_epi32(v, _mm256_set1_epi32(n)); }
    static I Add(I a, I b) { return _mm256_add_epi32(a, b); }
    static M Outside(I lo, I hi, int from, int to) {
        const __m256i before = _mm256_cmpgt_epi32(_mm256_set1_epi32(from), hi);
        const __m256i after = _mm256_cmpgt_epi32(lo, _mm256_set1_epi32(to - 1));
        return {_mm256_castsi256_ps(_mm256_or_si256(before, after))};
    }
    static M Either(M a, M b) { return {_mm256_or_ps(a.m, b.m)}; }
    static I GatherWhere(const std::uint32_t* row, I at, M skip) {
        const __m256i take = _mm256_xor_si256(_mm256_castps_si256(skip.m), _mm256_set1_epi32(-1));
        return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(row), at,
                                           take, 4);
    }
    // Each lane's pair read as one 64-bit word, as Pairs reads them, and the skipped lanes
    // cleared after: their places are clamped into the texture, so reading them is safe, and
    // eight plain reads cost here less than the gathers of four pairs.
    static constexpr bool kPairGathers = true;
    static void PairsWhere(const std::uint32_t* row, I at, M skip, I& left, I& right) {
        alignas(32) int places[kLanes];
        _mm256_store_si256(reinterpret_cast<__m256i*>(places), at);
        Pairs(row, places, left, right);
        const __m256i skipped = _mm256_castps_si256(skip.m);
        left = _mm256_andnot_si256(skipped, left);
        right = _mm256_andnot_si256(skipped, right);
    }
};

}  // namespace

namespace wide {

bool Available8() {
    return __builtin_cpu_supports("avx2");
}

void DrawQuad8(const SeparableQuad& quad) {
    DrawRows<Avx2>(quad);
}

void DrawTriangleRun8(const TriangleRun& run) {
    DrawTriangleRun<Avx2>(run);
}

}  // namespace wide
}  // namespace engine::raster

#else

namespace engine::raster::wide {

bool Available8() {
    return false;
}
void DrawQuad8(const SeparableQuad&) {}
void DrawTriangleRun8(const TriangleRun&) {}

}  // namespace engine::raster::wide

#endif

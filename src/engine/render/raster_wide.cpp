// Compiled for AVX2 where the target is x86-64 (and without fused multiply-add, which would
// round differently from the other forms); a stub that is never picked elsewhere. Nothing
// with external linkage but the entry points may come from this file: any inline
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

    // The alpha bytes shifted down and tested against themselves: no mask to hold in a register.
    static bool Clear(I c0, I c1, I c2, I c3) {
        const __m256i any = _mm256_or_si256(_mm256_or_si256(c0, c1), _mm256_or_si256(c2, c3));
        const __m256i alpha = _mm256_srli_epi32(any, 24);
        return _mm256_testz_si256(alpha, alpha);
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

// Eight values of a Steps side by side, pixels 0-3 and 4-7 in 64-bit lanes, and the steps
// that move each on by eight pixels, worked out as eight of its single steps would.
struct Stepped8 {
    __m256i q[2], r[2];
    __m256i dq8, dr8, den, denLess1;
};

// Lanes whose remainder reached the denominator carry one into the quotient.
inline void Carry(__m256i& q, __m256i& r, __m256i den, __m256i denLess1) {
    const __m256i carry = _mm256_cmpgt_epi64(r, denLess1);
    q = _mm256_sub_epi64(q, carry);
    r = _mm256_sub_epi64(r, _mm256_and_si256(den, carry));
}

// False when eight steps at once might not fit 64 bits. Pixel k's value is k single steps
// on: the remainder r + k dr, less the denominator as often as it holds it (below four times
// for k < 4), with as many carries; pixels 4-7 are pixels 0-3 four steps on.
inline bool Start8(const wide::Steps& s, Stepped8& out) {
    constexpr std::int64_t kLimit = std::int64_t(1) << 56;
    if (s.den <= 0 || s.den >= kLimit || s.dq >= kLimit || s.dq <= -kLimit) return false;
    out.den = _mm256_set1_epi64x(s.den);
    out.denLess1 = _mm256_set1_epi64x(s.den - 1);
    __m256i q = _mm256_setr_epi64x(s.q, s.q + s.dq, s.q + 2 * s.dq, s.q + 3 * s.dq);
    __m256i r = _mm256_setr_epi64x(s.r, s.r + s.dr, s.r + 2 * s.dr, s.r + 3 * s.dr);
    for (int k = 0; k < 3; ++k) Carry(q, r, out.den, out.denLess1);
    std::int64_t dq4 = 4 * s.dq, dr4 = 4 * s.dr;
    while (dr4 >= s.den) dr4 -= s.den, ++dq4;
    out.q[0] = q, out.r[0] = r;
    out.q[1] = _mm256_add_epi64(q, _mm256_set1_epi64x(dq4));
    out.r[1] = _mm256_add_epi64(r, _mm256_set1_epi64x(dr4));
    Carry(out.q[1], out.r[1], out.den, out.denLess1);
    std::int64_t dq8 = 2 * dq4, dr8 = 2 * dr4;
    if (dr8 >= s.den) dr8 -= s.den, ++dq8;
    out.dq8 = _mm256_set1_epi64x(dq8);
    out.dr8 = _mm256_set1_epi64x(dr8);
    return true;
}

// Each lane eight pixels on: the remainder stays below the denominator, so one carry at most.
inline void Advance8(Stepped8& s) {
    for (int half = 0; half < 2; ++half) {
        s.q[half] = _mm256_add_epi64(s.q[half], s.dq8);
        s.r[half] = _mm256_add_epi64(s.r[half], s.dr8);
        Carry(s.q[half], s.r[half], s.den, s.denLess1);
    }
}

// The eight quotients as 32-bit words; false when one of the lanes in `valid` (bits) leaves
// 32 bits.
inline bool Low32(const Stepped8& s, int valid, __m256i& out) {
    const __m256i above = _mm256_set1_epi64x(0x7fffffff), below = _mm256_set1_epi64x(-0x80000001LL);
    int outside = 0;
    for (int half = 0; half < 2; ++half) {
        const __m256i off = _mm256_or_si256(_mm256_cmpgt_epi64(s.q[half], above),
                                            _mm256_cmpgt_epi64(below, s.q[half]));
        outside |= _mm256_movemask_pd(_mm256_castsi256_pd(off)) << (4 * half);
    }
    if (outside & valid) return false;
    const __m256i even = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    out = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(s.q[0], even),
                             _mm256_permutevar8x32_epi32(s.q[1], even), 0xf0);
    return true;
}

// A position's texel (before clamping) and the weight of the next, as the one-pixel sampler
// finds them: half a texel back, at 1/256 texel; point reads take the texel under it.
inline void Texels(__m256i q, bool point, __m256i& raw, __m256& weight) {
    if (point) {
        raw = _mm256_srai_epi32(q, 16);
        weight = _mm256_setzero_ps();
        return;
    }
    const __m256i sub = _mm256_sub_epi32(_mm256_srai_epi32(q, 8), _mm256_set1_epi32(128));
    raw = _mm256_srai_epi32(sub, 8);
    weight = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(sub, _mm256_set1_epi32(255))),
                           _mm256_set1_ps(1.0f / 256.0f));
}

inline __m256i ClampTo(__m256i v, __m256i last) {
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), last);
}

}  // namespace

namespace wide {

int PlaceColumns8(const ColumnPlacing& p, int& firstRaw) {
    Stepped8 s;
    if (!Start8(p.u, s)) return -1;
    const __m256i last = _mm256_set1_epi32(p.textureWidth - 1), one = _mm256_set1_epi32(1);
    const __m256i from = _mm256_set1_epi32(p.opaqueFrom), toLess1 = _mm256_set1_epi32(p.opaqueTo - 1);
    for (int k = 0; k < p.count; k += 8, Advance8(s)) {
        const int valid = p.count - k >= 8 ? 0xff : (1 << (p.count - k)) - 1;
        __m256i q, raw;
        __m256 weight;
        if (!Low32(s, valid, q)) return -1;
        Texels(q, p.point, raw, weight);
        if (k == 0) firstRaw = _mm256_cvtsi256_si32(raw);
        const __m256i lo = ClampTo(raw, last), hi = p.point ? lo : ClampTo(_mm256_add_epi32(raw, one), last);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p.xa + k), lo);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p.xb + k), hi);
        _mm256_storeu_ps(p.tx + k, weight);
        if (p.trimmed) {
            // The opaque columns are one run from the first: the placing ends at the first clear one.
            const __m256i clear = _mm256_or_si256(_mm256_cmpgt_epi32(from, hi), _mm256_cmpgt_epi32(lo, toLess1));
            const int bits = _mm256_movemask_ps(_mm256_castsi256_ps(clear)) & valid;
            if (bits != 0) return k + __builtin_ctz(static_cast<unsigned>(bits));
        }
    }
    return p.count;
}

bool PlaceRows8(const RowPlacing& p) {
    Stepped8 s;
    if (!Start8(p.v, s)) return false;
    const __m256i last = _mm256_set1_epi32(p.textureHeight - 1), one = _mm256_set1_epi32(1);
    const __m256i from = _mm256_set1_epi32(p.opaqueFrom), toLess1 = _mm256_set1_epi32(p.opaqueTo - 1);
    const __m256i width = _mm256_set1_epi64x(p.textureWidth);
    const __m256i base = _mm256_set1_epi64x(static_cast<long long>(reinterpret_cast<std::uintptr_t>(p.texels)));
    // Each row's texels start at texels + row * width, in bytes four to a texel; null where clear.
    auto rows = [&](__m256i at, __m256i clear, const std::uint32_t** out) {
        for (int half = 0; half < 2; ++half) {
            const __m128i part = half == 0 ? _mm256_castsi256_si128(at) : _mm256_extracti128_si256(at, 1);
            const __m128i gone = half == 0 ? _mm256_castsi256_si128(clear) : _mm256_extracti128_si256(clear, 1);
            const __m256i bytes = _mm256_slli_epi64(_mm256_mul_epu32(_mm256_cvtepi32_epi64(part), width), 2);
            const __m256i row = _mm256_andnot_si256(_mm256_cvtepi32_epi64(gone), _mm256_add_epi64(base, bytes));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * half), row);
        }
    };
    for (int k = 0; k < p.count; k += 8, Advance8(s)) {
        const int valid = p.count - k >= 8 ? 0xff : (1 << (p.count - k)) - 1;
        __m256i q, raw;
        __m256 weight;
        if (!Low32(s, valid, q)) return false;
        Texels(q, p.point, raw, weight);
        const __m256i lo = ClampTo(raw, last), hi = p.point ? lo : ClampTo(_mm256_add_epi32(raw, one), last);
        const __m256i clear = p.trimmed ? _mm256_or_si256(_mm256_cmpgt_epi32(from, hi), _mm256_cmpgt_epi32(lo, toLess1))
                                        : _mm256_setzero_si256();
        _mm256_storeu_ps(p.ty + k, _mm256_andnot_ps(_mm256_castsi256_ps(clear), weight));
        rows(lo, clear, p.a + k);
        rows(hi, clear, p.b + k);
    }
    return true;
}

bool StepRun8(const Steps& u, const Steps& v, int count, int* s, int* t, Steps& uAfter, Steps& vAfter) {
    Stepped8 along[2];
    if (!Start8(u, along[0]) || !Start8(v, along[1])) return false;
    int* out[2] = {s, t};
    // Group by group, the last one's values left in the lanes.
    for (int k = 0;; k += 8) {
        const int valid = count - k >= 8 ? 0xff : (1 << (count - k)) - 1;
        for (int i = 0; i < 2; ++i) {
            __m256i q;
            if (!Low32(along[i], valid, q)) return false;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[i] + k), _mm256_srai_epi32(q, 8));
        }
        if (k + 8 >= count) {
            // The pixel after the run: one of the last group's, or the first of the next.
            int lane = count - k;
            if (lane == 8) {
                Advance8(along[0]), Advance8(along[1]);
                lane = 0;
            }
            Steps* after[2] = {&uAfter, &vAfter};
            const Steps* steps[2] = {&u, &v};
            for (int i = 0; i < 2; ++i) {
                alignas(32) std::int64_t q[8], r[8];
                for (int half = 0; half < 2; ++half) {
                    _mm256_store_si256(reinterpret_cast<__m256i*>(q + 4 * half), along[i].q[half]);
                    _mm256_store_si256(reinterpret_cast<__m256i*>(r + 4 * half), along[i].r[half]);
                }
                *after[i] = {q[lane], r[lane], steps[i]->dq, steps[i]->dr, steps[i]->den};
            }
            return true;
        }
        Advance8(along[0]), Advance8(along[1]);
    }
}

bool RoundWithin8(const double* values, int count, double limit, std::int64_t* out) {
    const __m256d sign = _mm256_set1_pd(-0.0), bound = _mm256_set1_pd(limit);
    const __m256d half = _mm256_set1_pd(0.5), minusHalf = _mm256_set1_pd(-0.5), one = _mm256_set1_pd(1.0);
    // 1.5 * 2^52: a whole number of magnitude below 2^51 added to it lands in the low bits.
    const __m256d magic = _mm256_set1_pd(6755399441055744.0);
    for (int k = 0; k < count; k += 4) {
        const __m256d v = _mm256_loadu_pd(values + k);
        // An ordered compare: false for NaN, as the one-value form's test is.
        const __m256d within = _mm256_cmp_pd(_mm256_andnot_pd(sign, v), bound, _CMP_LT_OQ);
        if (_mm256_movemask_pd(within) != 0xf) return false;
        const __m256d whole = _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        const __m256d rest = _mm256_sub_pd(v, whole);
        const __m256d up = _mm256_and_pd(_mm256_cmp_pd(rest, half, _CMP_GE_OQ), one);
        const __m256d down = _mm256_and_pd(_mm256_cmp_pd(rest, minusHalf, _CMP_LE_OQ), one);
        const __m256d rounded = _mm256_add_pd(_mm256_sub_pd(whole, down), up);
        const __m256i bits = _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(rounded, magic)),
                                              _mm256_castpd_si256(magic));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), bits);
    }
    return true;
}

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
int PlaceColumns8(const ColumnPlacing&, int&) {
    return -1;
}
bool PlaceRows8(const RowPlacing&) {
    return false;
}
bool StepRun8(const Steps&, const Steps&, int, int*, int*, Steps&, Steps&) {
    return false;
}
bool RoundWithin8(const double*, int, double, std::int64_t*) {
    return false;
}

}  // namespace engine::raster::wide

#endif

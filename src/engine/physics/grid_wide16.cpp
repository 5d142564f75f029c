// The sixteen-lane cell indices (grid_wide.h), compiled for AVX-512 where the target is
// x86-64; a stub that is never picked elsewhere.
// Nothing with external linkage but the two entry points may come from this file: any inline
// function emitted here could stand in for the same one elsewhere and run on a CPU without
// these instructions.
#include "engine/physics/grid_wide.h"

#if defined(__AVX512F__)
#include <immintrin.h>

namespace engine::physics_detail {

bool SixteenLanesRun() {
    return __builtin_cpu_supports("avx512f");
}

std::size_t SixteenLaneCellIndices(const float* coords, std::size_t boxes, double inverse,
                                   std::int32_t maxIndex, std::int32_t* cells, std::uint8_t* finite,
                                   std::uint8_t* inside) {
    // A float times a float is exact in a double, so each floor is that of the true product,
    // as in the scalar form.
    const __m512d scale = _mm512_set1_pd(inverse);
    const __m512d infinity = _mm512_set1_pd(__builtin_inf());
    const __m512d reach = _mm512_set1_pd(2.0 * maxIndex);
    const __m512d top = _mm512_set1_pd(static_cast<double>(maxIndex));
    const __m512d bottom = _mm512_set1_pd(-static_cast<double>(maxIndex));
    const std::size_t whole = boxes / 4 * 4;
    for (std::size_t i = 0; i < whole; i += 4) {
        std::uint32_t finiteBits = 0, insideBits = 0;
        for (int half = 0; half < 2; ++half) {
            // Zero-masked forms throughout: the plain ones start from an undefined register,
            // which the compiler warns about.
            const __m256 part = _mm256_loadu_ps(coords + 4 * i + 8 * half);
            const __m512d p = _mm512_mul_pd(_mm512_maskz_cvtps_pd(0xff, part), scale);
            const __m512d size = _mm512_abs_pd(p);
            const __mmask8 isFinite = _mm512_cmp_pd_mask(size, infinity, _CMP_LT_OQ);
            const __m512d down = _mm512_maskz_roundscale_pd(0xff, p, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
            const __mmask8 isInside = _mm512_cmp_pd_mask(size, reach, _CMP_LE_OQ) &
                                      _mm512_cmp_pd_mask(down, bottom, _CMP_GE_OQ) &
                                      _mm512_cmp_pd_mask(down, top, _CMP_LE_OQ);
            const __m256i index = _mm512_maskz_cvttpd_epi32(isInside, down);  // 0 outside
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + 4 * i + 8 * half), index);
            finiteBits |= static_cast<std::uint32_t>(isFinite) << (8 * half);
            insideBits |= static_cast<std::uint32_t>(isInside) << (8 * half);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            finite[i + k] = static_cast<std::uint8_t>((finiteBits >> (4 * k)) & 0xfu);
            inside[i + k] = static_cast<std::uint8_t>((insideBits >> (4 * k)) & 0xfu);
        }
    }
    return whole;
}

}  // namespace engine::physics_detail

#else

namespace engine::physics_detail {

bool SixteenLanesRun() {
    return false;
}

std::size_t SixteenLaneCellIndices(const float*, std::size_t, double, std::int32_t, std::int32_t*,
                                   std::uint8_t*, std::uint8_t*) {
    return 0;
}

}  // namespace engine::physics_detail

#endif

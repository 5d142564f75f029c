// The eight-lane cell indices (grid_wide.h), compiled for AVX2 where the target is x86-64; a
// stub that is never picked elsewhere. Nothing with external linkage but the two entry points
// may come from this file: any inline function emitted here could stand in for the same one
// elsewhere and run on a CPU without these instructions.
#include "engine/physics/grid_wide.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace engine::physics_detail {

bool EightLanesRun() {
    return __builtin_cpu_supports("avx2");
}

std::size_t EightLaneCellIndices(const float* coords, std::size_t boxes, double inverse,
                                 std::int32_t maxIndex, std::int32_t* cells, std::uint8_t* finite,
                                 std::uint8_t* inside) {
    // Eight coordinates (two boxes) a load, widened to doubles four at a time: a float times a
    // float is exact in a double, so each floor is that of the true product, as in the scalar
    // form.
    const __m256d scale = _mm256_set1_pd(inverse);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    const __m256d infinity = _mm256_set1_pd(__builtin_inf());
    const __m256d reach = _mm256_set1_pd(2.0 * maxIndex);
    const __m256d top = _mm256_set1_pd(static_cast<double>(maxIndex));
    const __m256d bottom = _mm256_set1_pd(-static_cast<double>(maxIndex));
    const std::size_t whole = boxes / 2 * 2;
    for (std::size_t i = 0; i < whole; i += 2) {
        const __m256 both = _mm256_loadu_ps(coords + 4 * i);
        for (int half = 0; half < 2; ++half) {
            const __m128 part = half == 0 ? _mm256_castps256_ps128(both) : _mm256_extractf128_ps(both, 1);
            const __m256d p = _mm256_mul_pd(_mm256_cvtps_pd(part), scale);
            const __m256d size = _mm256_and_pd(p, magnitude);
            const __m256d isFinite = _mm256_cmp_pd(size, infinity, _CMP_LT_OQ);
            const __m256d down = _mm256_round_pd(p, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
            const __m256d isInside = _mm256_and_pd(
                _mm256_cmp_pd(size, reach, _CMP_LE_OQ),
                _mm256_and_pd(_mm256_cmp_pd(down, bottom, _CMP_GE_OQ), _mm256_cmp_pd(down, top, _CMP_LE_OQ)));
            // 0 outside (NaN among them: its bits masked off are zero).
            const __m128i index = _mm256_cvttpd_epi32(_mm256_and_pd(down, isInside));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + 4 * (i + half)), index);
            finite[i + half] = static_cast<std::uint8_t>(_mm256_movemask_pd(isFinite));
            inside[i + half] = static_cast<std::uint8_t>(_mm256_movemask_pd(isInside));
        }
    }
    return whole;
}

}  // namespace engine::physics_detail

#else

namespace engine::physics_detail {

bool EightLanesRun() {
    return false;
}

std::size_t EightLaneCellIndices(const float*, std::size_t, double, std::int32_t, std::int32_t*,
                                 std::uint8_t*, std::uint8_t*) {
    return 0;
}

}  // namespace engine::physics_detail

#endif

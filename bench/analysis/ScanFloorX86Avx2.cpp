// Compiled with -mavx2 -mfma; run only where the processor reports both.
#include "ScanFloor.h"

#include <immintrin.h>
#include <sleef.h>

namespace zeltrovan::scanfloor {

double SineCosinePairsAvx2(const double* values, std::size_t intervals) {
    constexpr std::size_t Width = 4;
    __m256d sinSum = _mm256_setzero_pd();
    __m256d cosSum = _mm256_setzero_pd();
    // Width intervals give 21 * Width pairs: 21 full vectors.
    for (std::size_t i = 0; i + Width <= intervals; i += Width) {
        const __m256d v = _mm256_loadu_pd(values + i);
        for (int k = 1; k <= 21; ++k) {
            const Sleef___m256d_2 pair = Sleef_sincosd4_u35avx2(_mm256_mul_pd(v, _mm256_set1_pd(k / 21.0)));
            sinSum = _mm256_add_pd(sinSum, pair.x);
            cosSum = _mm256_add_pd(cosSum, pair.y);
        }
    }
    alignas(32) double lanes[Width];
    _mm256_store_pd(lanes, _mm256_add_pd(sinSum, cosSum));
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

} // namespace zeltrovan::scanfloor

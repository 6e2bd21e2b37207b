// Compiled with -mavx512f; run only where the processor reports it.
#include "ScanFloor.h"

#include <immintrin.h>
#include <sleef.h>

namespace zeltrovan::scanfloor {

double SineCosinePairsAvx512(const double* values, std::size_t intervals) {
    constexpr std::size_t Width = 8;
    __m512d sinSum = _mm512_setzero_pd();
    __m512d cosSum = _mm512_setzero_pd();
    // Width intervals give 21 * Width pairs: 21 full vectors.
    for (std::size_t i = 0; i + Width <= intervals; i += Width) {
        const __m512d v = _mm512_loadu_pd(values + i);
        for (int k = 1; k <= 21; ++k) {
            const Sleef___m512d_2 pair =
                Sleef_sincosd8_u35avx512f(_mm512_mul_pd(v, _mm512_set1_pd(k / 21.0)));
            sinSum = _mm512_add_pd(sinSum, pair.x);
            cosSum = _mm512_add_pd(cosSum, pair.y);
        }
    }
    alignas(64) double lanes[Width];
    _mm512_store_pd(lanes, _mm512_add_pd(sinSum, cosSum));
    double sum = 0;
    for (const double lane : lanes) {
        sum += lane;
    }
    return sum;
}

} // namespace zeltrovan::scanfloor

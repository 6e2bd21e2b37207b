// Compiled with -mavx512f -mfma; called only after the processor has reported both.
#include "analysis/ScanKernelBody.h"

#include <immintrin.h>
#include <sleef.h>

namespace zeltrovan::scankernel {

namespace {

struct TAvx512Ops {
    using TVector = __m512d;
    // Eight doubles a vector split the 24 lanes into three groups.
    static constexpr std::size_t Width = 8;

    // Aligned load: p must lie on a 64-byte boundary, which the alignas(64) period arrays meet at
    // every step of eight doubles.
    static TVector Load(const double* p) { return _mm512_load_pd(p); }
    // Unaligned store, because TChunkSums asks for no more than a double's alignment.
    static void Store(double* p, TVector v) { _mm512_storeu_pd(p, v); }
    static TVector Broadcast(double v) { return _mm512_set1_pd(v); }
    static TVector Add(TVector a, TVector b) { return _mm512_add_pd(a, b); }
    static TVector Sub(TVector a, TVector b) { return _mm512_sub_pd(a, b); }
    static TVector Mul(TVector a, TVector b) { return _mm512_mul_pd(a, b); }
    // The fused a * b - p rounds only once, so it recovers what rounding took from p; a separate
    // multiply would give zero.
    static TVector ProductError(TVector a, TVector b, TVector p) { return _mm512_fmsub_pd(a, b, p); }

    static void SinCosPi(TVector f, TVector& sine, TVector& cosine) {
        const Sleef___m512d_2 result = Sleef_sincosd8_u35avx512f(Mul(f, Broadcast(Pi)));
        sine = result.x;
        cosine = result.y;
    }
};

} // namespace

void ScanChunkAvx512(const double* times, const double* residuals, std::size_t first, std::size_t last,
                     const TKernelPeriods& periods, TChunkSums& sums) {
    ScanChunkBody<TAvx512Ops>(times, residuals, first, last, periods, sums);
}

} // namespace zeltrovan::scankernel

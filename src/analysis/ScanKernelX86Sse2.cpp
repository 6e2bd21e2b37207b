// SSE2, which every x86-64 processor has; SLEEF picks its best 2-lane variant at run time.
#include "analysis/ScanKernelBody.h"

#include <emmintrin.h>
#include <sleef.h>

namespace zeltrovan::scankernel {

namespace {

struct TSse2Ops {
    using TVector = __m128d;
    // Two doubles a vector, so the shared body runs twelve groups an interval.
    static constexpr std::size_t Width = 2;

    // Aligned load: p must lie on a 16-byte boundary, which the 64-byte alignment of the period
    // arrays covers.
    static TVector Load(const double* p) { return _mm_load_pd(p); }
    static void Store(double* p, TVector v) { _mm_storeu_pd(p, v); }
    static TVector Broadcast(double v) { return _mm_set1_pd(v); }
    static TVector Add(TVector a, TVector b) { return _mm_add_pd(a, b); }
    static TVector Sub(TVector a, TVector b) { return _mm_sub_pd(a, b); }
    static TVector Mul(TVector a, TVector b) { return _mm_mul_pd(a, b); }

    // Dekker's product: both factors split into 26-bit halves, whose products are exact.
    static TVector ProductError(TVector a, TVector b, TVector p) {
        const TVector splitter = Broadcast(134217729.0); // 2^27 + 1
        const TVector as = Mul(splitter, a);
        // Subtracting back leaves a rounded to its upper bits: for a = 1 + 2^-40, as is 2^27 + 1 +
        // 2^-13, aHigh is 1 and aLow 2^-40.
        const TVector aHigh = Sub(as, Sub(as, a));
        const TVector aLow = Sub(a, aHigh);
        const TVector bs = Mul(splitter, b);
        const TVector bHigh = Sub(bs, Sub(bs, b));
        const TVector bLow = Sub(b, bHigh);
        // The high product cancels against p before the smaller terms join, so the order must
        // stay. With a = b = 1 + 2^-40, p is 1 + 2^-39 and the running value goes -2^-39, -2^-40,
        // 0, then 2^-80, the part p lost.
        const TVector error = Add(Add(Sub(Mul(aHigh, bHigh), p), Mul(aHigh, bLow)), Mul(aLow, bHigh));
        return Add(error, Mul(aLow, bLow));
    }

    static void SinCosPi(TVector f, TVector& sine, TVector& cosine) {
        const Sleef___m128d_2 result = Sleef_sincosd2_u35(Mul(f, Broadcast(Pi)));
        sine = result.x;
        cosine = result.y;
    }
};

} // namespace

void ScanChunkSse2(const double* times, const double* residuals, std::size_t first, std::size_t last,
                   const TKernelPeriods& periods, TChunkSums& sums) {
    ScanChunkBody<TSse2Ops>(times, residuals, first, last, periods, sums);
}

} // namespace zeltrovan::scankernel

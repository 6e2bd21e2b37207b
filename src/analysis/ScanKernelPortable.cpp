// Plain double arithmetic, one lane at a time, for any processor: the fused multiply-add
// gives the exact product error (a hardware instruction where the processor has one).
#include "analysis/ScanKernelBody.h"

#include <sleef.h>

namespace zeltrovan::scankernel {

namespace {

struct TPortableOps {
    using TVector = double;
    static constexpr std::size_t Width = 1;

    static TVector Load(const double* p) { return *p; }
    static void Store(double* p, TVector v) { *p = v; }
    static TVector Broadcast(double v) { return v; }
    static TVector Add(TVector a, TVector b) { return a + b; }
    static TVector Sub(TVector a, TVector b) { return a - b; }
    static TVector Mul(TVector a, TVector b) { return a * b; }
    static TVector ProductError(TVector a, TVector b, TVector p) { return __builtin_fma(a, b, -p); }

    static void SinCosPi(TVector f, TVector& sine, TVector& cosine) {
        const Sleef_double_2 result = Sleef_sincosd1_u35purec(f * Pi);
        sine = result.x;
        cosine = result.y;
    }
};

} // namespace

void ScanChunkPortable(const double* times, const double* residuals, std::size_t first, std::size_t last,
                       const TKernelPeriods& periods, TChunkSums& sums) {
    ScanChunkBody<TPortableOps>(times, residuals, first, last, periods, sums);
}

} // namespace zeltrovan::scankernel

#pragma once

#include "analysis/ScanKernel.h"

// The loop of the scan kernels, written once over a vector type. Included only by the
// kernel sources; TOps lives in each source's anonymous namespace, so every instantiation is
// local to the instruction set it was compiled for.
namespace zeltrovan::scankernel {

// Library functions are avoided (builtins instead): an inline one instantiated here could be
// merged with a copy built for another instruction set.
// TOps supplies: TVector, Width, Load, Store, Broadcast, Add, Sub, Mul, ProductError(a, b, p)
// (the rounding error of p = a * b, exactly) and SinCosPi(f, sin, cos) for |f| <= 1. SLEEF's
// radian pair serves the last: it is cheaper than its half-turn pair, and the one rounding
// of pi f costs under 1e-15 of a radian here.
template <class TOps>
inline void ScanChunkBody(const double* times, const double* residuals, std::size_t first, std::size_t last,
                          const TKernelPeriods& periods, TChunkSums& sums) {
    using V = typename TOps::TVector;
    static_assert(Lanes % TOps::Width == 0, "every lane belongs to one vector");
    constexpr std::size_t Groups = Lanes / TOps::Width;
    // Adding and subtracting 1.5 * 2^52 rounds to the nearest integer for |h| < 2^51.
    const V rounder = TOps::Broadcast(0x1.8p52);
    const V half = TOps::Broadcast(0.5);

    V sinAcc[Groups];
    V cosAcc[Groups];
    for (std::size_t g = 0; g < Groups; ++g) {
        sinAcc[g] = TOps::Broadcast(0.0);
        cosAcc[g] = TOps::Broadcast(0.0);
    }
    double largestTime = 0;
    double weights = 0;
    for (std::size_t i = first; i < last; ++i) {
        const double tn = times[i + 1];
        const double weight = residuals[i + 1] * (tn - times[i]);
        const double magnitude = __builtin_fabs(tn);
        largestTime = magnitude > largestTime ? magnitude : largestTime;
        weights += __builtin_fabs(weight);
        const V t = TOps::Broadcast(tn);
        const V w = TOps::Broadcast(weight);
        for (std::size_t g = 0; g < Groups; ++g) {
            const V hi = TOps::Load(periods.HalfTurnsHi + g * TOps::Width);
            const V lo = TOps::Load(periods.HalfTurnsLo + g * TOps::Width);
            // u = t * (hi + lo) as ph + pl; removing the nearest even number of half turns
            // from ph is exact, so the reduced argument keeps the full precision of u.
            const V ph = TOps::Mul(t, hi);
            const V pl = TOps::Add(TOps::ProductError(t, hi, ph), TOps::Mul(t, lo));
            const V halfTurns = TOps::Mul(ph, half);
            const V nearest = TOps::Sub(TOps::Add(halfTurns, rounder), rounder);
            const V reduced = TOps::Add(TOps::Sub(ph, TOps::Add(nearest, nearest)), pl);
            V sine;
            V cosine;
            TOps::SinCosPi(reduced, sine, cosine);
            sinAcc[g] = TOps::Add(sinAcc[g], TOps::Mul(w, sine));
            cosAcc[g] = TOps::Add(cosAcc[g], TOps::Mul(w, cosine));
        }
    }
    for (std::size_t g = 0; g < Groups; ++g) {
        TOps::Store(sums.Sin + g * TOps::Width, sinAcc[g]);
        TOps::Store(sums.Cos + g * TOps::Width, cosAcc[g]);
    }
    sums.LargestTime = largestTime;
    sums.Weights = weights;
}

} // namespace zeltrovan::scankernel

#pragma once

#include <cstddef>

// The vector kernels of the fast scan. Each is compiled for its own instruction set, so this
// header and the kernel sources use no inline library code that could be merged across them.
namespace zeltrovan::scankernel {

// The 21 trial periods padded to a multiple of every vector width; FastScan.cpp ties the two.
inline constexpr std::size_t Lanes = 24;

inline constexpr double Pi = 3.141592653589793;

// Per trial period, 6.28318 / (pi T) -- sine arguments in half turns per unit of time -- as
// an unevaluated sum Hi + Lo of doubles; padding lanes hold zeros.
struct TKernelPeriods {
    alignas(64) double HalfTurnsHi[Lanes];
    alignas(64) double HalfTurnsLo[Lanes];
};

// What a kernel leaves for the intervals first <= i < last (from times[i] to times[i + 1],
// weight w = residuals[i + 1] * (times[i + 1] - times[i])), lane by lane with
// u = times[i + 1] * (Hi + Lo): the sums of w sin(pi u) and of w cos(pi u), and what the caller
// needs to judge them. The sums mean something only if |u| < 2^50 and the weights are far
// from overflow; otherwise the caller discards them, whatever they are.
struct TChunkSums {
    double Sin[Lanes];
    double Cos[Lanes];
    double LargestTime; // of |times[i + 1]|
    double Weights;     // sum of |w|: infinite or NaN when any time or residual is not finite
};

using TChunkKernel = void (*)(const double* times, const double* residuals, std::size_t first,
                              std::size_t last, const TKernelPeriods& periods, TChunkSums& sums);

// Plain double arithmetic, for every processor; the platform's tables list it first.
void ScanChunkPortable(const double* times, const double* residuals, std::size_t first, std::size_t last,
                       const TKernelPeriods& periods, TChunkSums& sums);

} // namespace zeltrovan::scankernel

#include "analysis/FastScan.h"

#include "analysis/LiteralScan.h"
#include "analysis/ScanKernel.h"
#include "model/Parallel.h"
#include "model/UsableCpus.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zeltrovan {

namespace {

using scankernel::TChunkKernel;
using scankernel::TChunkSums;
using scankernel::TKernelPeriods;

static_assert(scankernel::Lanes >= TrialPeriodCount, "a lane for every trial period");
static_assert(scankernel::Lanes % 8 == 0, "whole vectors of the widest kernel");

// A chunk takes about 0.8 ms with the AVX2 kernel, starting a thread some tens of
// microseconds: measured (BM_FastScanThreads), two chunks on two threads already take 0.7 of
// the time of one thread, so a thread a chunk pays from the second chunk on.
constexpr std::size_t ChunkIntervals = ScanChunkIntervals;
constexpr unsigned MostThreads = 64;

// The kernels' argument reduction holds for |u| < 2^51 half turns; the margin keeps the
// literal sine arguments (which add a phase) far below 2^63 as well.
constexpr long double LargestHalfTurns = 0x1p50L;
// Bound on times, half-turn rates and the sum of |weights|: no product or sum of the
// evaluation comes near overflow, and neither does the splitting in the kernels.
constexpr long double LargestMagnitude = 0x1p900L;

// The kernel's view of the periods and the largest |rate| among them, or nullopt for a zero
// or subnormal period.
std::optional<TKernelPeriods> KernelPeriods(const TTrialPeriods& periods, long double& largestRate) {
    TKernelPeriods kernelPeriods{};
    largestRate = 0;
    for (std::size_t k = 0; k < TrialPeriodCount; ++k) {
        if (periods[k] == 0) {
            return std::nullopt;
        }
        const long double halfTurns = ScanTwoPi / periods[k] / std::numbers::pi_v<long double>;
        largestRate = std::max(largestRate, std::fabs(halfTurns));
        if (!(largestRate < LargestMagnitude)) {
            return std::nullopt;
        }
        const auto hi = static_cast<double>(halfTurns);
        kernelPeriods.HalfTurnsHi[k] = hi;
        kernelPeriods.HalfTurnsLo[k] = static_cast<double>(halfTurns - hi);
    }
    return kernelPeriods;
}

void ScanChunks(TChunkKernel kernel, std::span<const double> times, std::span<const double> residuals,
                std::size_t intervals, const TKernelPeriods& periods, std::size_t firstChunk,
                std::size_t lastChunk, std::vector<TChunkSums>& partial) {
    for (std::size_t c = firstChunk; c < lastChunk; ++c) {
        const std::size_t first = c * ChunkIntervals;
        const std::size_t last = std::min(intervals, first + ChunkIntervals);
        kernel(times.data(), residuals.data(), first, last, periods, partial[c]);
    }
}

// Whether the chunks' sums lie in the range where they agree with the literal evaluation.
bool InRange(const std::vector<TChunkSums>& partial, long double largestRate) {
    long double largestTime = 0;
    long double weights = 0;
    for (const TChunkSums& chunk : partial) {
        largestTime = std::max<long double>(largestTime, chunk.LargestTime);
        weights += chunk.Weights;
    }
    return largestTime < LargestMagnitude && weights < LargestMagnitude &&
           largestTime * largestRate < LargestHalfTurns;
}

} // namespace

unsigned ScanThreadCount(std::size_t intervals, unsigned cpus) noexcept {
    const std::size_t chunks = (intervals + ChunkIntervals - 1) / ChunkIntervals;
    return static_cast<unsigned>(
        std::clamp<std::size_t>(std::min<std::size_t>({cpus, MostThreads, chunks}), 1, MostThreads));
}

unsigned ScanThreadCount(std::size_t intervals) noexcept {
    // The CPUs are looked up only where more than one chunk could use them.
    return intervals <= ChunkIntervals ? 1 : ScanThreadCount(intervals, UsableCpuCount());
}

std::optional<TCorrelationSums> FastCorrelationSums(std::span<const double> times,
                                                    std::span<const double> residuals,
                                                    const TTrialPeriods& periods, unsigned threads,
                                                    const TScanKernel& kernel) {
    TCorrelationSums sums{};
    const std::size_t intervals = ScanIntervalCount(times.size(), residuals.size());
    if (intervals == 0) {
        return sums;
    }
    long double largestRate = 0;
    const std::optional<TKernelPeriods> kernelPeriods = KernelPeriods(periods, largestRate);
    if (!kernelPeriods) {
        return std::nullopt;
    }

    // The range of times and weights is judged from what the kernels report, so the series
    // is read once; sums outside it are dropped (flags they raised mean nothing).
    const std::size_t chunks = (intervals + ChunkIntervals - 1) / ChunkIntervals;
    std::vector<TChunkSums> partial(chunks);
    const std::size_t parts = std::clamp<std::size_t>(threads, 1, chunks);
    const TChunkKernel chunkKernel = kernel.Run;
    ForEachPart(chunks, static_cast<unsigned>(parts), [&](std::size_t firstChunk, std::size_t lastChunk) {
        ScanChunks(chunkKernel, times, residuals, intervals, *kernelPeriods, firstChunk, lastChunk, partial);
    });
    if (!InRange(partial, largestRate)) {
        return std::nullopt;
    }

    for (std::size_t k = 0; k < TrialPeriodCount; ++k) {
        double sinSum = 0;
        double cosSum = 0;
        for (const TChunkSums& chunk : partial) {
            sinSum += chunk.Sin[k];
            cosSum += chunk.Cos[k];
        }
        for (std::size_t j = 0; j < PhaseCount; ++j) {
            const long double phase = ScanPhases[j];
            sums[k][j] = static_cast<double>(sinSum * std::cos(phase) + cosSum * std::sin(phase));
        }
    }
    return sums;
}

TCorrelationSums CorrelationSums(std::span<const double> times, std::span<const double> residuals,
                                 const TTrialPeriods& periods) {
    const std::size_t intervals = ScanIntervalCount(times.size(), residuals.size());
    if (auto fast =
            FastCorrelationSums(times, residuals, periods, ScanThreadCount(intervals), BestScanKernel())) {
        return *fast;
    }
    return LiteralCorrelationSums(times, residuals, periods);
}

} // namespace zeltrovan

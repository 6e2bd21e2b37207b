#pragma once

#include "periodogram/ScanMethod.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zeltrovan {

// The seed when none is given, so that two runs on the same data agree.
constexpr std::uint64_t DefaultBootstrapSeed = 20090101;

struct TBootstrapOptions {
    std::uint32_t Resamples = 0;
    std::uint64_t Seed = DefaultBootstrapSeed;
    unsigned Threads = 1;
    // Points per block of the moving-block bootstrap (Künsch 1989); 1 draws single points.
    std::size_t Block = 1;
};

// What a bootstrap draws from: the series and the method prepared for its times and weights,
// which serves every draw when there are no weights (1 / sigma^2, or empty).
struct TBootstrapSeries {
    const TScanMethod& Method;
    const TScanner& Prepared;
    std::span<const double> Times;
    std::span<const double> Values;
    std::span<const double> Weights;
    const TTrialGrid& Grid;
};

// The share of `Resamples` draws whose spectrum's best score reaches observedBest: a
// false-alarm probability that needs no model of the noise. Each draw takes (value, weight)
// pairs together, with replacement, onto the fixed times, as astropy's bootstrap does:
// permuting the values over fixed weights would give a precise value's weight to a noisy one
// and hide a signal measured with uneven errors. Under very uneven errors the draws are a
// little cautious: a draw repeats some precise points and drops others, so its best peak runs
// higher than the series' own (noise with errors of 0.2 to 3 came below 0.05 in 3.05 % of 2,000
// series, where a shuffle of the pairs gives 5.2 %). Blocks of Block consecutive pairs keep
// correlations shorter than a block. Draw p takes stream p of the seed (TPortableRandom), and
// draws are spread over the threads, so the result depends on the seed alone.
double BootstrapFalseAlarm(const TBootstrapSeries& series, double observedBest,
                           const TBootstrapOptions& options);

} // namespace zeltrovan

#pragma once

#include "periodogram/ScanMethod.h"

#include <cstdint>
#include <span>

namespace zeltrovan {

// The seed when none is given, so that two runs on the same data agree.
constexpr std::uint64_t DefaultBootstrapSeed = 20090101;

struct TBootstrapOptions {
    std::uint32_t Permutations = 0;
    std::uint64_t Seed = DefaultBootstrapSeed;
    unsigned Threads = 1;
};

// The share of `Permutations` random permutations of the values over the times whose
// spectrum's best score reaches observedBest: a false-alarm probability that needs no model of
// the noise. The weights stay with their times, as astropy's bootstrap keeps dy, so the
// scanner prepared for the times serves every permutation. Permutation p draws from stream p of the seed
// (TPortableRandom), and permutations are spread over the threads, so the result depends on
// the seed alone.
double BootstrapFalseAlarm(const TScanner& scanner, std::span<const double> values, double observedBest,
                           const TBootstrapOptions& options);

} // namespace zeltrovan

#pragma once

#include "model/TrialGrid.h"

#include <cstddef>
#include <span>
#include <vector>

namespace zeltrovan {

// Conditional entropy (Graham et al. 2013) on a grid of PhaseBins x ValueBins cells of the unit
// square of phase and value, the values scaled to [0, 1] by their least and largest.
struct TConditionalEntropyOptions {
    std::size_t PhaseBins = 10;
    std::size_t ValueBins = 5;
};

// H_c = sum_ij p(m_i, phi_j) ln(p(phi_j) / p(m_i, phi_j)) at each grid point, over the cells
// that hold a point; the period minimises it. 0 where the values are all equal. On up to
// `threads` threads (0: every usable CPU), the same whatever the threads.
std::vector<double> ConditionalEntropy(std::span<const double> times, std::span<const double> values,
                                       const TTrialGrid& grid, const TConditionalEntropyOptions& options,
                                       unsigned threads);

} // namespace zeltrovan

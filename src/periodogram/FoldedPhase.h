#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zeltrovan {

// The phase in [0, 1) of a time since the series' first at a trial period, as the
// phase-folding statistics bin it: (t - first) / period less its floor.
inline double FoldedPhase(double time, double first, double period) noexcept {
    const double cycles = (time - first) / period;
    return cycles - std::floor(cycles);
}

// The bin of `bins` equal bins of [0, 1) that holds value (in [0, 1]); 1 falls in the last.
inline std::size_t BinOf(double value, std::size_t bins) noexcept {
    return std::min(static_cast<std::size_t>(value * static_cast<double>(bins)), bins - 1);
}

} // namespace zeltrovan

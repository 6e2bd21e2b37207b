#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zeltrovan {

// The phase in [0, 1) at a trial frequency of a time elapsed since the series' first (not
// negative), as the phase-folding statistics bin it: the cycles less their whole number.
inline double FoldedPhase(double elapsed, double frequency) noexcept {
    const double cycles = elapsed * frequency;
    return cycles - static_cast<double>(static_cast<std::int64_t>(cycles));
}

// The times less the first.
inline std::vector<double> Elapsed(std::span<const double> times) {
    std::vector<double> elapsed(times.size());
    for (std::size_t j = 0; j < times.size(); ++j) {
        elapsed[j] = times[j] - times.front();
    }
    return elapsed;
}

// The bin of `bins` equal bins of [0, 1) that holds value (in [0, 1]); 1 falls in the last.
inline std::size_t BinOf(double value, std::size_t bins) noexcept {
    return std::min(static_cast<std::size_t>(value * static_cast<double>(bins)), bins - 1);
}

} // namespace zeltrovan

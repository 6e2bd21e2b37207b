#pragma once

#include "nufft/Spreader.h"

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeltrovan {

// One run's subgrid: interleaved real and imaginary parts of cells Low, Low + 1, ... in
// unwrapped grid positions (below 0 or from gridSize on where the kernel crosses the seam).
struct TSubgrid {
    std::int64_t Low = 0;
    std::vector<double> Values;
};

// What is spread at binned point j, for each strength vector s: Strengths[s][Order[j]] (or
// [j] without an order) times Rotation[j].
struct TSpreadSource {
    const std::complex<double>* Rotation;
    std::array<const double*, MaxSpreadTogether> Strengths;
    const std::uint32_t* Order;
};

// The plain loops' runs, every platform's first row.
const TSpreadRunTable& PlainSpreadRuns() noexcept;

} // namespace zeltrovan

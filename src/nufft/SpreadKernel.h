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

// Spreads the binned points first .. first + count into subgrids[s] for each of the strength
// vectors, each subgrid just wide enough for them; one such function a kernel width and
// number of vectors, in a table of row width - 2 and column vectors - 1.
using TSpreadRun = void (*)(const TEsKernel& kernel, const TGridPoints& binned, const TSpreadSource& source,
                            std::size_t first, std::size_t count, TSubgrid* subgrids);
using TSpreadRunTable = std::array<std::array<TSpreadRun, MaxSpreadTogether>, TEsKernel::MaxWidth - 1>;

const TSpreadRunTable& SpreadRuns(TSpreadKernel kernel) noexcept;

const TSpreadRunTable& PlainSpreadRuns() noexcept;

} // namespace zeltrovan

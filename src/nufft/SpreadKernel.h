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

// Spreads the binned points first .. first + count, with their strengths in the same order, into a
// subgrid just wide enough for them; one such function a kernel width, in a table of row width - 2.
using TSpreadRun = void (*)(const TEsKernel& kernel, const TGridPoints& binned,
                            const std::complex<double>* strengths, std::size_t first, std::size_t count,
                            TSubgrid& subgrid);
using TSpreadRunTable = std::array<TSpreadRun, TEsKernel::MaxWidth - 1>;

const TSpreadRunTable& SpreadRuns(TSpreadKernel kernel) noexcept;

const TSpreadRunTable& PlainSpreadRuns() noexcept;

} // namespace zeltrovan

#pragma once

#include "nufft/EsKernel.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

namespace zeltrovan {

// Points on a periodic fine grid: point j sits at Cell[j] + Offset[j] grid steps, Cell in
// [0, gridSize), Offset in [0, 1). Split so that a point's place within its cell keeps a
// double's full precision however large the grid.
struct TGridPoints {
    std::vector<std::uint32_t> Cell;
    std::vector<double> Offset;
};

// Places point j at u grid steps, any finite u counted modulo gridSize; the extended u keeps
// the place within the cell to a double's precision however large the grid.
inline void PlaceOnGrid(TGridPoints& points, std::size_t j, long double u, std::size_t gridSize) noexcept {
    const auto cells = static_cast<long double>(gridSize);
    if (u < 0) {
        u += cells;
    }
    if (!(u >= 0 && u < cells)) {
        u -= cells * std::floor(u / cells);
    }
    // u >= 0 here: the conversion truncates to the cell.
    auto cell = static_cast<std::uint64_t>(u);
    double offset = static_cast<double>(u - static_cast<long double>(cell));
    if (offset >= 1) {
        cell += 1;
        offset = 0;
    }
    if (cell >= gridSize) {
        cell -= gridSize;
    }
    points.Cell[j] = static_cast<std::uint32_t>(cell);
    points.Offset[j] = offset;
}

// grid[l] = sum_j strengths[j] phi((l - u_j) / (Width / 2)) over the periodic grid of gridSize
// cells, every cell written. The points are sorted into bins and spread in fixed runs of the
// sorted order, each into a private subgrid, and the subgrids are added cell by cell in run
// order: the bits do not depend on `threads`. Throws std::length_error from 2^32 points on.
void SpreadPoints(const TEsKernel& kernel, std::size_t gridSize, const TGridPoints& points,
                  std::span<const std::complex<double>> strengths, std::complex<double>* grid,
                  unsigned threads);

} // namespace zeltrovan

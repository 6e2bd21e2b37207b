#pragma once

#include "nufft/EsKernel.h"
#include "numeric/UnwrittenVector.h"

#include <array>
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

namespace zeltrovan {

// Points on a periodic fine grid: point j sits at Cell[j] + Offset[j] grid steps, Cell in
// [0, gridSize), Offset in [0, 1). Split so that a point's place within its cell keeps a
// double's full precision however large the grid.
struct TGridPoints {
    TUnwrittenVector<std::uint32_t> Cell;
    TUnwrittenVector<double> Offset;
};

// Points in the order spreading takes them, cut into runs that each land on a short stretch
// of the grid: each run is spread into a private subgrid. Points whose cells already follow one
// another (times in order on a grid finer than one turn over the span, the usual scan) keep
// their order and are cut where they jump; others are stably sorted by bin of the grid first.
// Either way the order and the runs depend on the points alone, never on the threads, and
// serve every strength vector spread at them.
struct TPointRun {
    std::size_t First;
    std::size_t Count;
};
struct TBinnedPoints {
    TGridPoints Points;
    // Spread point j is point Order[j]; empty where the points kept their order.
    TUnwrittenVector<std::uint32_t> Order;
    std::vector<TPointRun> Runs;

    std::size_t Original(std::size_t j) const noexcept { return Order.empty() ? j : Order[j]; }
};
// Throws std::length_error from 2^32 points on.
TBinnedPoints BinPoints(std::size_t gridSize, TGridPoints points, unsigned threads);

// Strength vectors spread together: the kernel's values at a point serve them all.
inline constexpr std::size_t MaxSpreadTogether = 2;

// Spreads the binned points first .. first + count into subgrids[s] for each of the strength
// vectors, each subgrid just wide enough for them (SpreadKernel.h); one such function a kernel
// width and number of vectors, in a table of row width - 2 and column vectors - 1.
struct TSubgrid;
struct TSpreadSource;
using TSpreadRun = void (*)(const TEsKernel& kernel, const TGridPoints& binned, const TSpreadSource& source,
                            std::size_t first, std::size_t count, TSubgrid* subgrids);
using TSpreadRunTable = std::array<std::array<TSpreadRun, MaxSpreadTogether>, TEsKernel::MaxWidth - 1>;

// grids[s][l] = sum_j strengths[s][Original(j)] rotation[j] phi((l - u_j) / (Width / 2)) over the
// periodic grid of gridSize cells, every cell written, for the binned points, the rotation in
// the binned order and real strengths in the points' own order; up to MaxSpreadTogether
// strength vectors, each into its grid. Each run is spread into a private subgrid and the
// subgrids are added cell by cell in run order: the bits do not depend on `threads`, nor on
// which kernel's runs (NufftKernels.h) spread them. Memory: the subgrids of 64 runs.
void SpreadBinnedPoints(const TEsKernel& kernel, std::size_t gridSize, const TBinnedPoints& binned,
                        std::span<const std::complex<double>> rotation,
                        std::span<const std::span<const double>> strengths,
                        std::span<std::complex<double>* const> grids, unsigned threads,
                        const TSpreadRunTable& spreadRuns);

// The same for complex strengths of points in any order, binned first.
void SpreadPoints(const TEsKernel& kernel, std::size_t gridSize, TGridPoints points,
                  std::span<const std::complex<double>> strengths, std::complex<double>* grid,
                  unsigned threads, const TSpreadRunTable& spreadRuns);

} // namespace zeltrovan

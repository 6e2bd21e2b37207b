#pragma once

#include "nufft/EsKernel.h"
#include "numeric/UnwrittenVector.h"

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

// The spreading loops: plain (the vectoriser's baseline for the target), or built for AVX2 or
// AVX-512, which only an x86-64 processor reporting them runs. All do the same operations in
// the same order, so their bits agree.
enum class TSpreadKernel { Plain, Avx2, Avx512 };
// The kernels this processor runs, the plain one first and the fastest last.
std::vector<TSpreadKernel> RunnableSpreadKernels();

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

// grids[s][l] = sum_j strengths[s][Original(j)] rotation[j] phi((l - u_j) / (Width / 2)) over the
// periodic grid of gridSize cells, every cell written, for the binned points, the rotation in
// the binned order and real strengths in the points' own order; up to MaxSpreadTogether
// strength vectors, each into its grid. Each run is spread into a private subgrid and the
// subgrids are added cell by cell in run order: the bits do not depend on `threads`. Memory:
// the subgrids of 64 runs.
void SpreadBinnedPoints(const TEsKernel& kernel, std::size_t gridSize, const TBinnedPoints& binned,
                        std::span<const std::complex<double>> rotation,
                        std::span<const std::span<const double>> strengths,
                        std::span<std::complex<double>* const> grids, unsigned threads,
                        TSpreadKernel spreadKernel);

// The same for complex strengths of points in any order, binned first.
void SpreadPoints(const TEsKernel& kernel, std::size_t gridSize, TGridPoints points,
                  std::span<const std::complex<double>> strengths, std::complex<double>* grid,
                  unsigned threads, TSpreadKernel spreadKernel);

} // namespace zeltrovan

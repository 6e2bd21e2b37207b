#pragma once

#include "nufft/EsKernel.h"
#include "nufft/UnwrittenVector.h"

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

// The spreading loops: plain (the vectoriser's baseline for the target) or built for AVX2,
// which only an x86-64 processor reporting it runs. Both do the same operations in the same
// order, so their bits agree.
enum class TSpreadKernel { Plain, Avx2 };
// The kernels this processor runs, the plain one first and the fastest last.
std::vector<TSpreadKernel> RunnableSpreadKernels();

// Points stably sorted by bin of the grid, so that spreading reads the grid in order: sorted
// point j is point Order[j]. The one order whatever the threads; depending on the points alone,
// it serves every strength vector spread at them. Throws std::length_error from 2^32 points on.
struct TBinnedPoints {
    TGridPoints Points;
    TUnwrittenVector<std::uint32_t> Order;
};
TBinnedPoints BinPoints(std::size_t gridSize, const TGridPoints& points, unsigned threads);

// grid[l] = sum_j strengths[j] phi((l - u_j) / (Width / 2)) over the periodic grid of gridSize
// cells, every cell written, for the binned points and their strengths in the binned order. The
// points are spread in fixed runs of that order, each into a private subgrid, and the subgrids
// are added cell by cell in run order: the bits do not depend on `threads`. Memory: the
// subgrids of 64 runs.
void SpreadBinnedPoints(const TEsKernel& kernel, std::size_t gridSize, const TBinnedPoints& binned,
                        std::span<const std::complex<double>> strengths, std::complex<double>* grid,
                        unsigned threads, TSpreadKernel spreadKernel);

// The same for points in any order, binned first.
void SpreadPoints(const TEsKernel& kernel, std::size_t gridSize, const TGridPoints& points,
                  std::span<const std::complex<double>> strengths, std::complex<double>* grid,
                  unsigned threads, TSpreadKernel spreadKernel);

} // namespace zeltrovan

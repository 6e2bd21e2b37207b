#include "nufft/Spreader.h"

#include "nufft/NufftParts.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <utility>

namespace zeltrovan {

namespace {

// A bin's cells span 4 KiB of grid: the points of one bin land within the first cache level.
constexpr std::size_t BinCells = 256;
// Points spread into one private subgrid: a unit of work, fixed by the data alone.
constexpr std::size_t RunPoints = 4096;
// Grid cells a thread adds the subgrids into at a time.
constexpr std::size_t CombineCells = std::size_t{1} << 14;
// Points a counting part of the sort takes at least.
constexpr std::size_t SortPartPoints = std::size_t{1} << 16;

// One run's subgrid: interleaved real and imaginary parts of cells Low, Low + 1, ... in
// unwrapped grid positions (below 0 or from gridSize on where the kernel crosses the seam).
struct TSubgrid {
    std::int64_t Low = 0;
    std::vector<double> Values;
};

// The first tap of a point and where it falls: the taps are at first + i for i < width, at
// distances a - width / 2 + i from the point, a in [0, 1]. The first tap is the lowest cell
// within width / 2.
struct TFirstTap {
    std::int64_t First;
    double A;
};
template <int Width> TFirstTap FirstTap(std::uint32_t cell, double offset) noexcept {
    // Written without branches: which way a point falls is random, a mispredicted jump costs
    // more than the arithmetic.
    const std::int64_t c = cell;
    if constexpr (Width % 2 == 0) {
        const bool within = offset > 0;
        return {c - Width / 2 + within, static_cast<double>(within) - offset};
    } else {
        const bool upper = offset > 0.5;
        return {c - Width / 2 + upper, static_cast<double>(upper) + 0.5 - offset};
    }
}

// The points and their strengths, stably sorted by bin, so that spreading reads them in order:
// a counting sort in parts, whose result is the one stable order whatever the parts.
struct TSortedPoints {
    TGridPoints Points;
    std::vector<std::complex<double>> Strengths;
};
TSortedPoints SortByBin(std::size_t gridSize, const TGridPoints& points,
                        std::span<const std::complex<double>> strengths, unsigned threads) {
    const std::size_t count = strengths.size();
    const std::size_t bins = (gridSize + BinCells - 1) / BinCells;
    const std::size_t parts = std::clamp<std::size_t>(count / SortPartPoints, 1, threads);
    std::vector<std::uint32_t> start(parts * bins, 0);
    auto partRange = [&](std::size_t p) { return std::pair{p * count / parts, (p + 1) * count / parts}; };
    ForEachNufftPart(parts, threads, [&](std::size_t first, std::size_t last) {
        for (std::size_t p = first; p < last; ++p) {
            const auto [begin, end] = partRange(p);
            std::uint32_t* histogram = start.data() + p * bins;
            for (std::size_t j = begin; j < end; ++j) {
                ++histogram[points.Cell[j] / BinCells];
            }
        }
    });
    std::uint32_t running = 0;
    for (std::size_t b = 0; b < bins; ++b) {
        for (std::size_t p = 0; p < parts; ++p) {
            running += std::exchange(start[p * bins + b], running);
        }
    }
    TSortedPoints sorted;
    sorted.Points.Cell.resize(count);
    sorted.Points.Offset.resize(count);
    sorted.Strengths.resize(count);
    ForEachNufftPart(parts, threads, [&](std::size_t first, std::size_t last) {
        for (std::size_t p = first; p < last; ++p) {
            const auto [begin, end] = partRange(p);
            std::uint32_t* next = start.data() + p * bins;
            for (std::size_t j = begin; j < end; ++j) {
                const std::uint32_t place = next[points.Cell[j] / BinCells]++;
                sorted.Points.Cell[place] = points.Cell[j];
                sorted.Points.Offset[place] = points.Offset[j];
                sorted.Strengths[place] = strengths[j];
            }
        }
    });
    return sorted;
}

// Spreads the sorted points first .. first + count into a subgrid just wide enough for them. The taps'
// kernel values come from the per-tap polynomials by Horner's rule over all taps at once, and
// each point's taps are added as one contiguous run: both loops are the vectoriser's.
template <int Width>
void SpreadRun(const TEsKernel& kernel, const TSortedPoints& sorted, std::size_t first, std::size_t count,
               TSubgrid& subgrid) {
    const std::uint32_t* cell = sorted.Points.Cell.data() + first;
    const double* offset = sorted.Points.Offset.data() + first;
    const std::complex<double>* strength = sorted.Strengths.data() + first;
    constexpr int Padded = (Width + 3) / 4 * 4;
    constexpr int Degree = EsDegree(Width);
    std::int64_t low = std::numeric_limits<std::int64_t>::max();
    std::int64_t high = std::numeric_limits<std::int64_t>::min();
    for (std::size_t j = 0; j < count; ++j) {
        const std::int64_t tap = FirstTap<Width>(cell[j], offset[j]).First;
        low = std::min(low, tap);
        high = std::max(high, tap);
    }
    subgrid.Low = low;
    subgrid.Values.assign(2 * static_cast<std::size_t>(high - low + Width), 0.0);
    std::array<double, (Degree + 1) * Padded> coefficients{};
    std::copy(kernel.Coefficients.begin(), kernel.Coefficients.end(), coefficients.begin());
    for (std::size_t j = 0; j < count; ++j) {
        const TFirstTap tap = FirstTap<Width>(cell[j], offset[j]);
        const double v = 2 * tap.A - 1;
        std::array<double, Padded> taps;
        for (int i = 0; i < Padded; ++i) {
            taps[i] = coefficients[i];
        }
        for (int d = 1; d <= Degree; ++d) {
            for (int i = 0; i < Padded; ++i) {
                taps[i] = taps[i] * v + coefficients[d * Padded + i];
            }
        }
        const double re = strength[j].real();
        const double im = strength[j].imag();
        double* values = subgrid.Values.data() + 2 * (tap.First - low);
        for (int i = 0; i < Width; ++i) {
            values[2 * i] += re * taps[i];
            values[2 * i + 1] += im * taps[i];
        }
    }
}

using TSpreadRun = void (*)(const TEsKernel&, const TSortedPoints&, std::size_t, std::size_t, TSubgrid&);

template <std::size_t... Widths> constexpr auto SpreadRunTable(std::index_sequence<Widths...>) {
    return std::array<TSpreadRun, sizeof...(Widths)>{SpreadRun<static_cast<int>(Widths) + 2>...};
}
// Row w - 2 for the width w.
constexpr auto SpreadRuns = SpreadRunTable(std::make_index_sequence<TEsKernel::MaxWidth - 1>());

} // namespace

void SpreadPoints(const TEsKernel& kernel, std::size_t gridSize, const TGridPoints& points,
                  std::span<const std::complex<double>> strengths, std::complex<double>* grid,
                  unsigned threads) {
    const std::size_t count = strengths.size();
    if (count >= std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("too many points for one non-uniform FFT");
    }
    const TSortedPoints sorted = SortByBin(gridSize, points, strengths, threads);
    const std::size_t runs = (count + RunPoints - 1) / RunPoints;
    std::vector<TSubgrid> subgrids(runs);
    const TSpreadRun spread = SpreadRuns[static_cast<std::size_t>(kernel.Width - 2)];
    ForEachNufftPart(runs, threads, [&](std::size_t first, std::size_t last) {
        for (std::size_t r = first; r < last; ++r) {
            const std::size_t begin = r * RunPoints;
            spread(kernel, sorted, begin, std::min(RunPoints, count - begin), subgrids[r]);
        }
    });
    const auto size = static_cast<std::int64_t>(gridSize);
    const std::size_t blocks = (gridSize + CombineCells - 1) / CombineCells;
    ForEachNufftPart(blocks, threads, [&](std::size_t first, std::size_t last) {
        for (std::size_t b = first; b < last; ++b) {
            const auto begin = static_cast<std::int64_t>(b * CombineCells);
            const std::int64_t end = std::min(size, begin + static_cast<std::int64_t>(CombineCells));
            std::fill(grid + begin, grid + end, std::complex<double>());
            for (const TSubgrid& subgrid : subgrids) {
                const auto cells = static_cast<std::int64_t>(subgrid.Values.size() / 2);
                // The subgrid's part below the seam lands at the grid's top, its part beyond
                // the top at the bottom.
                for (const std::int64_t shift : {size, std::int64_t{0}, -size}) {
                    const std::int64_t low = subgrid.Low + shift;
                    const std::int64_t from = std::max(begin, low);
                    const std::int64_t to = std::min(end, low + cells);
                    for (std::int64_t l = from; l < to; ++l) {
                        const double* value = subgrid.Values.data() + 2 * (l - low);
                        grid[l] += std::complex<double>(value[0], value[1]);
                    }
                }
            }
        }
    });
}

} // namespace zeltrovan

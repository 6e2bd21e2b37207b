#include "nufft/Spreader.h"

#include "nufft/NufftParts.h"
#include "nufft/SpreadKernel.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <utility>

namespace zeltrovan {

namespace {

// A bin's cells span 4 KiB of grid: the points of one bin land within the first cache level.
constexpr std::size_t BinCells = 256;
// Points spread into one private subgrid at most, and the cells their run may span: a unit of
// work fixed by the data alone, whose subgrid stays within the first cache levels.
constexpr std::size_t RunPoints = 4096;
constexpr std::uint32_t RunCells = 1024;
// Runs spread before their subgrids are added to the grid: enough to keep the threads busy.
constexpr std::size_t WaveRuns = 64;
// Grid cells a thread adds the subgrids into at a time.
constexpr std::size_t CombineCells = std::size_t{1} << 14;
// Points a counting part of the sort takes at least.
constexpr std::size_t SortPartPoints = std::size_t{1} << 16;

// The points in their order cut into runs of at most RunPoints points within RunCells cells.
std::vector<TPointRun> CutRuns(const TGridPoints& points) {
    std::vector<TPointRun> runs;
    const std::size_t count = points.Cell.size();
    if (count == 0) {
        return runs;
    }
    std::size_t first = 0;
    std::uint32_t low = points.Cell[0];
    std::uint32_t high = low;
    for (std::size_t j = 1; j < count; ++j) {
        const std::uint32_t cell = points.Cell[j];
        low = std::min(low, cell);
        high = std::max(high, cell);
        if (j - first == RunPoints || high - low > RunCells) {
            runs.push_back({first, j - first});
            first = j;
            low = cell;
            high = cell;
        }
    }
    runs.push_back({first, count - first});
    return runs;
}

// Whether points cut into these runs spread about as well as sorted ones: most runs full, or
// about as many as the stretches of grid they sweep in order.
bool FewRuns(std::size_t runs, std::size_t count, std::size_t gridSize) {
    return runs <= 2 * (count / RunPoints + gridSize / RunCells) + 4;
}

// A counting sort in parts, whose result is the one stable order whatever the parts.
TBinnedPoints SortByBin(std::size_t gridSize, const TGridPoints& points, unsigned threads) {
    const std::size_t count = points.Cell.size();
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
    TBinnedPoints sorted;
    sorted.Points.Cell.resize(count);
    sorted.Points.Offset.resize(count);
    sorted.Order.resize(count);
    ForEachNufftPart(parts, threads, [&](std::size_t first, std::size_t last) {
        for (std::size_t p = first; p < last; ++p) {
            const auto [begin, end] = partRange(p);
            std::uint32_t* next = start.data() + p * bins;
            for (std::size_t j = begin; j < end; ++j) {
                const std::uint32_t place = next[points.Cell[j] / BinCells]++;
                sorted.Points.Cell[place] = points.Cell[j];
                sorted.Points.Offset[place] = points.Offset[j];
                sorted.Order[place] = static_cast<std::uint32_t>(j);
            }
        }
    });
    return sorted;
}

} // namespace

TBinnedPoints BinPoints(std::size_t gridSize, TGridPoints points, unsigned threads) {
    const std::size_t count = points.Cell.size();
    if (count >= std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("too many points for one non-uniform FFT");
    }
    std::vector<TPointRun> runs = CutRuns(points);
    if (FewRuns(runs.size(), count, gridSize)) {
        return {std::move(points), {}, std::move(runs)};
    }
    TBinnedPoints sorted = SortByBin(gridSize, points, threads);
    sorted.Runs = CutRuns(sorted.Points);
    return sorted;
}

void SpreadBinnedPoints(const TEsKernel& kernel, std::size_t gridSize, const TBinnedPoints& binned,
                        std::span<const std::complex<double>> rotation,
                        std::span<const std::span<const double>> strengths,
                        std::span<std::complex<double>* const> grids, unsigned threads,
                        const TSpreadRunTable& spreadRuns) {
    const std::size_t vectors = strengths.size();
    if (vectors == 0 || vectors > MaxSpreadTogether || grids.size() != vectors) {
        throw std::invalid_argument("spreading takes one or two strength vectors, each with its grid");
    }
    TSpreadSource source{rotation.data(), {}, binned.Order.empty() ? nullptr : binned.Order.data()};
    for (std::size_t s = 0; s < vectors; ++s) {
        if (strengths[s].size() != rotation.size()) {
            throw std::invalid_argument("spreading strengths and points of different counts");
        }
        source.Strengths[s] = strengths[s].data();
    }
    const TSpreadRun spread = spreadRuns[static_cast<std::size_t>(kernel.Width - 2)][vectors - 1];
    const auto size = static_cast<std::int64_t>(gridSize);
    const std::size_t blocks = (gridSize + CombineCells - 1) / CombineCells;
    ForEachNufftBlock(gridSize, CombineCells, threads, [&](std::size_t first, std::size_t last) {
        for (std::complex<double>* grid : grids) {
            std::fill(grid + first, grid + last, std::complex<double>());
        }
    });
    // A wave of runs at a time, so that the subgrids take memory for one wave only; every cell
    // still receives the runs' values in run order.
    const std::size_t runs = binned.Runs.size();
    std::vector<TSubgrid> subgrids(std::min(runs, WaveRuns) * vectors);
    for (std::size_t wave = 0; wave < runs; wave += WaveRuns) {
        const std::size_t waveRuns = std::min(WaveRuns, runs - wave);
        ForEachNufftPart(waveRuns, threads, [&](std::size_t first, std::size_t last) {
            for (std::size_t r = first; r < last; ++r) {
                const TPointRun run = binned.Runs[wave + r];
                spread(kernel, binned.Points, source, run.First, run.Count, &subgrids[r * vectors]);
            }
        });
        ForEachNufftPart(blocks, threads, [&](std::size_t first, std::size_t last) {
            for (std::size_t b = first; b < last; ++b) {
                const auto begin = static_cast<std::int64_t>(b * CombineCells);
                const std::int64_t end = std::min(size, begin + static_cast<std::int64_t>(CombineCells));
                for (std::size_t r = 0; r < waveRuns; ++r) {
                    for (std::size_t s = 0; s < vectors; ++s) {
                        const TSubgrid& subgrid = subgrids[r * vectors + s];
                        std::complex<double>* grid = grids[s];
                        const auto cells = static_cast<std::int64_t>(subgrid.Values.size() / 2);
                        // The subgrid's part below the seam lands at the grid's top, its part
                        // beyond the top at the bottom.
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
            }
        });
    }
}

void SpreadPoints(const TEsKernel& kernel, std::size_t gridSize, TGridPoints points,
                  std::span<const std::complex<double>> strengths, std::complex<double>* grid,
                  unsigned threads, const TSpreadRunTable& spreadRuns) {
    const TBinnedPoints binned = BinPoints(gridSize, std::move(points), threads);
    // Complex strengths spread as the rotation of a unit strength, which multiplies exactly.
    TUnwrittenVector<std::complex<double>> sorted(strengths.size());
    TUnwrittenVector<double> unit(strengths.size());
    ForEachNufftBlock(strengths.size(), SortPartPoints, threads, [&](std::size_t first, std::size_t last) {
        for (std::size_t j = first; j < last; ++j) {
            sorted[j] = strengths[binned.Original(j)];
            unit[j] = 1;
        }
    });
    const std::span<const double> unitStrength = unit;
    std::complex<double>* const grids[] = {grid};
    SpreadBinnedPoints(kernel, gridSize, binned, sorted, std::span(&unitStrength, 1), grids, threads,
                       spreadRuns);
}

} // namespace zeltrovan

#include "nufft/NufftPlan.h"

#include "model/Parallel.h"
#include "nufft/GridPlace.h"
#include "nufft/NufftKernels.h"
#include "nufft/NufftParts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace zeltrovan {

namespace {

// Points or modes a thread takes at least: each costs some nanoseconds, a thread some tens of
// microseconds.
constexpr std::size_t BlockIndices = std::size_t{1} << 14;
// Modes handed on at a time.
constexpr std::size_t SinkModes = 1024;

// The corrections of the last plans made, kept while they take little memory: a survey's
// files, one plan each, share them instead of integrating the kernel again for every file.
constexpr std::size_t KeptCorrectionBytes = std::size_t{64} << 20;

// Looks the corrections up by the kernel's width and beta, the grid size and the highest mode,
// compared exactly, and computes them on a miss. Entries are ordered by when they were made, as a
// hit does not move its entry forward.
std::shared_ptr<const std::vector<double>> SharedInverseCorrections(const TEsKernel& kernel,
                                                                    std::size_t gridSize, std::size_t maxMode,
                                                                    unsigned threads) {
    struct TKept {
        int Width;
        double Beta;
        std::size_t GridSize, MaxMode;
        std::shared_ptr<const std::vector<double>> Corrections;
    };
    static std::mutex lock;
    static std::deque<TKept> kept;
    const auto matches = [&](const TKept& entry) {
        return entry.Width == kernel.Width && entry.Beta == kernel.Beta && entry.GridSize == gridSize &&
               entry.MaxMode == maxMode;
    };
    {
        const std::lock_guard guard(lock);
        if (const auto found = std::find_if(kept.begin(), kept.end(), matches); found != kept.end()) {
            return found->Corrections;
        }
    }
    // Computed with the lock released, so other plans need not wait for the integration. Two
    // threads missing the same key both compute it and both insert; the duplicate costs memory but
    // either entry serves.
    auto corrections =
        std::make_shared<const std::vector<double>>(EsInverseCorrections(kernel, gridSize, maxMode, threads));
    const std::lock_guard guard(lock);
    kept.push_front({kernel.Width, kernel.Beta, gridSize, maxMode, corrections});
    std::size_t bytes = 0;
    // Walks from newest to oldest and drops the entry that takes the total past the limit, with
    // all behind it. 64 MiB hold 2^23 doubles, so a single longer vector empties the cache, yet is
    // still returned. Dropping an entry leaves plans using it unharmed, as they share ownership.
    for (auto entry = kept.begin(); entry != kept.end(); ++entry) {
        bytes += entry->Corrections->size() * sizeof(double);
        if (bytes > KeptCorrectionBytes) {
            kept.erase(entry, kept.end());
            break;
        }
    }
    return corrections;
}

std::size_t GridSizeFor(std::size_t modes, const TEsKernel& kernel, std::size_t leastGridSize) {
    if (modes == 0 || modes > std::size_t{1} << 30 || leastGridSize > std::size_t{1} << 31) {
        throw std::invalid_argument("NUFFT mode count outside 1 .. 2^30");
    }
    return FftwFriendlySize(std::max({2 * modes, 2 * static_cast<std::size_t>(kernel.Width), leastGridSize}));
}

} // namespace

TNufftType1Plan::TNufftType1Plan(std::size_t modeCount, double tolerance, unsigned threads,
                                 std::size_t leastGridSize)
    : Modes_(modeCount), Threads_(UsableThreads(threads)), Kernel_(EsKernelFor(tolerance)),
      Fft_(SharedFftwPlan(GridSizeFor(modeCount, Kernel_, leastGridSize))),
      InverseCorrections_(SharedInverseCorrections(Kernel_, Fft_->Size(), modeCount / 2, Threads_)) {}

void TNufftType1Plan::Execute(std::span<const double> x, std::span<const std::complex<double>> c,
                              std::span<std::complex<double>> out) const {
    if (x.size() != c.size()) {
        throw std::invalid_argument("NUFFT points and strengths of different counts");
    }
    if (out.size() != Modes_) {
        throw std::invalid_argument("NUFFT output not of the plan's mode count");
    }
    const std::size_t size = GridSize();
    const TDoubleDouble stepsPerRadian = Product(InverseTwoPi, {static_cast<double>(size), 0});
    TGridPoints points;
    points.Cell.resize(x.size());
    points.Offset.resize(x.size());
    std::atomic<bool> finite = true;
    ForEachNufftBlock(x.size(), BlockIndices, Threads_, [&](std::size_t first, std::size_t last) {
        for (std::size_t j = first; j < last; ++j) {
            const TDoubleDouble u = Product(stepsPerRadian, {x[j], 0});
            if (!(std::fabs(u.Hi) < LargestTurns)) {
                finite = false;
                return;
            }
            PlaceOnGrid(points, j, u, size);
        }
    });
    if (!finite) {
        throw std::invalid_argument("NUFFT point not finite or too far outside [-pi, pi)");
    }
    TFftwArray grid = AllocateFftwArray(size);
    SpreadPoints(Kernel_, size, std::move(points), c, grid.get(), Threads_,
                 BestNufftKernel().Run.SpreadRuns());
    Finish(grid.get(), [out](std::size_t first, std::span<const std::complex<double>> modes) {
        std::copy(modes.begin(), modes.end(), out.begin() + static_cast<std::ptrdiff_t>(first));
    });
}

void TNufftType1Plan::ExecuteBinned(const TBinnedPoints& points,
                                    std::span<const std::complex<double>> rotation,
                                    std::span<const std::span<const double>> strengths,
                                    std::span<const TModeSink> take) const {
    if (take.size() != strengths.size()) {
        throw std::invalid_argument("NUFFT strength vectors and outputs of different counts");
    }
    if (points.Points.Cell.size() != rotation.size()) {
        throw std::invalid_argument("NUFFT points and strengths of different counts");
    }
    // Vectors spread together share the kernel's values at each point, but each needs a fine
    // grid of its own at once. Where the grid outnumbers the points, the grid's memory is what
    // the scan holds most of and the kernel's values cost little: they go one at a time through
    // one grid. Either way each vector's spreading is the same arithmetic, so the bits agree.
    const std::size_t atOnce = rotation.size() < GridSize() ? 1 : MaxSpreadTogether;
    std::array<TFftwArray, MaxSpreadTogether> grids;
    for (std::size_t first = 0; first < strengths.size(); first += atOnce) {
        const std::size_t together = std::min(atOnce, strengths.size() - first);
        std::array<std::complex<double>*, MaxSpreadTogether> grid{};
        for (std::size_t s = 0; s < together; ++s) {
            if (!grids[s]) {
                grids[s] = AllocateFftwArray(GridSize());
            }
            grid[s] = grids[s].get();
        }
        SpreadBinnedPoints(Kernel_, GridSize(), points, rotation, strengths.subspan(first, together),
                           std::span(grid).first(together), Threads_, BestNufftKernel().Run.SpreadRuns());
        for (std::size_t s = 0; s < together; ++s) {
            Finish(grid[s], take[first + s]);
        }
    }
}

void TNufftType1Plan::Finish(std::complex<double>* grid, const TModeSink& take) const {
    const std::size_t size = GridSize();
    Fft_->Execute(grid, Threads_);
    const std::size_t half = Modes_ / 2;
    ForEachNufftBlock(Modes_, BlockIndices, Threads_, [&](std::size_t first, std::size_t last) {
        // A thread's part goes on in pieces, so that what it holds besides the grid stays small.
        std::array<std::complex<double>, SinkModes> modes;
        for (std::size_t piece = first; piece < last; piece += SinkModes) {
            const std::size_t end = std::min(last, piece + SinkModes);
            for (std::size_t m = piece; m < end; ++m) {
                // Mode k = m - half sits at k modulo the grid's size.
                const std::size_t fine = m >= half ? m - half : size - (half - m);
                const std::size_t k = m >= half ? m - half : half - m;
                modes[m - piece] = grid[fine] * (*InverseCorrections_)[k];
            }
            take(piece, std::span(modes).first(end - piece));
        }
    });
}

} // namespace zeltrovan

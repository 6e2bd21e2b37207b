/*
 * Sums strengths at scattered times over evenly spaced frequencies by turning the task into a type
 * 1 NUFFT. Each time is first placed, getting a fine-grid cell, an offset and a complex rotation;
 * Binned then groups the points and stamps them with the plan's grid, frequencies and epoch. The
 * Execute forms all end in ExecuteInto, which refuses a placement with another stamp. One
 * placement can serve many strength vectors, and PlaceMultiple derives another from it without the
 * times.
 */
#include "model/Parallel.h"
#include "nufft/NufftKernels.h"
#include "nufft/NufftParts.h"
#include "nufft/NufftPlan.h"
#include "nufft/PlaceKernel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

namespace zeltrovan {

namespace {

constexpr std::size_t BlockPoints = std::size_t{1} << 14;

bool Finite(long double value) noexcept {
    return std::isfinite(value);
}

} // namespace

// The transform numbers its modes from -(count / 2), so the plan is anchored on the frequency at
// index count / 2: for count 5 that is omega0 + 2 domega, with modes -2 to 2. CentreTurns_.Hi is
// tested as well because finite arguments can still overflow in the sum.
TEvenGridPlan::TEvenGridPlan(long double omega0, long double domega, std::size_t count, long double epoch,
                             double tolerance, unsigned threads, std::size_t leastGridSize)
    : CentreTurns_(Sum(TurnsOf(omega0), Product(TurnsOf(domega), {static_cast<double>(count / 2), 0}))),
      StepTurns_(TurnsOf(domega)), Epoch_(SplitLongDouble(epoch)), Threads_(UsableThreads(threads)),
      Nufft_(count, tolerance, threads, leastGridSize) {
    if (!Finite(omega0) || !Finite(domega) || !Finite(epoch) || !std::isfinite(CentreTurns_.Hi)) {
        throw std::invalid_argument("even frequency grid not finite");
    }
}

TEvenGridPlan::TPlacedTimes TEvenGridPlan::Place(std::span<const double> t) const {
    const std::size_t size = Nufft_.GridSize();
    TGridPoints points;
    points.Cell.resize(t.size());
    points.Offset.resize(t.size());
    TUnwrittenVector<std::complex<double>> rotation(t.size());
    std::atomic<bool> valid = true;
    const TTimePhases phases = {CentreTurns_, StepTurns_, Epoch_, size};
    const TPlaceBlock block = BestNufftKernel().Run.Place;
    // Blocks write disjoint index ranges, so the arrays need no lock. A failing block only clears
    // the flag; the throw waits until the blocks have ended.
    ForEachNufftBlock(t.size(), BlockPoints, Threads_, [&](std::size_t first, std::size_t last) {
        if (!PlaceTimes(block, phases, t, first, last, points, rotation.data())) {
            valid = false;
        }
    });
    if (!valid) {
        throw std::invalid_argument("time not finite, or a phase of 2^50 turns or more");
    }
    return Binned(std::move(points), std::move(rotation), {});
}

TEvenGridPlan::TPlacedTimes TEvenGridPlan::PlaceDoubled(const TPlacedTimes& single) const {
    return PlaceMultiple(single, 2);
}

// The centre and step of single, times multiple, must be this plan's: a centre of 3 turns and a
// step of 0.5, doubled, suit a plan with 6 and 1. Grid size and epoch must be equal.
TEvenGridPlan::TPlacedTimes TEvenGridPlan::PlaceMultiple(const TPlacedTimes& single,
                                                         unsigned multiple) const {
    // The high parts are subtracted first, so that the low parts still count once those nearly
    // cancel. The relative margin forgives rounding; where b.Hi is 0 the match must be exact.
    const auto times = [multiple](TDoubleDouble a, TDoubleDouble b) {
        const double m = multiple;
        return std::fabs((m * a.Hi - b.Hi) + (m * a.Lo - b.Lo)) <= 1e-15 * std::fabs(b.Hi);
    };
    if (multiple == 0 || single.GridSize != Nufft_.GridSize() || !times(single.CentreTurns, CentreTurns_) ||
        !times(single.StepTurns, StepTurns_) || single.Epoch.Hi != Epoch_.Hi ||
        single.Epoch.Lo != Epoch_.Lo) {
        throw std::invalid_argument("times placed for other than a part of this grid's frequencies");
    }
    // A multiple of a point's place, modulo the grid: the cell multiplied and the offset's
    // carry; the rotation raised to the power.
    const std::size_t count = single.Rotation.size();
    const std::uint64_t size = single.GridSize;
    const double m = multiple;
    TGridPoints points;
    points.Cell.resize(count);
    points.Offset.resize(count);
    TUnwrittenVector<std::complex<double>> rotation(count);
    ForEachNufftBlock(count, BlockPoints, Threads_, [&](std::size_t first, std::size_t last) {
        for (std::size_t j = first; j < last; ++j) {
            // With size 100, cell 70, offset 0.75 and multiple 3, the product is 2.25, the carry
            // 2, the cell (210 + 2) % 100 = 12 and the offset 0.25. A 32-bit cell times a 32-bit
            // multiple, plus the carry, fits in 64 bits.
            const double offset = m * single.Points.Points.Offset[j];
            const double carry = std::floor(offset);
            points.Cell[j] = static_cast<std::uint32_t>(
                (multiple * std::uint64_t{single.Points.Points.Cell[j]} + static_cast<std::uint64_t>(carry)) %
                size);
            points.Offset[j] = offset - carry;
            const std::complex<double> r = single.Rotation[j];
            std::complex<double> power = r;
            for (unsigned k = 1; k < multiple; ++k) {
                power = {power.real() * r.real() - power.imag() * r.imag(),
                         power.real() * r.imag() + power.imag() * r.real()};
            }
            rotation[j] = power;
        }
    });
    // The new arrays follow single's binned order, not that of the original times, so its Order
    // must go along.
    return Binned(std::move(points), std::move(rotation), single.Points.Order);
}

TEvenGridPlan::TPlacedTimes TEvenGridPlan::Binned(TGridPoints points,
                                                  TUnwrittenVector<std::complex<double>> rotation,
                                                  std::span<const std::uint32_t> order) const {
    const std::size_t count = rotation.size();
    const std::size_t size = Nufft_.GridSize();
    // Stamped with this plan's own turns, so that a multiple matched only within rounding still
    // passes the exact comparison in ExecuteInto.
    TPlacedTimes placed{
        BinPoints(size, std::move(points), Threads_), {}, size, CentreTurns_, StepTurns_, Epoch_};
    if (placed.Points.Order.empty()) {
        placed.Rotation = std::move(rotation);
    } else {
        // This must come before the orders are composed below, as rotation is indexed by the
        // incoming order. The reads jump about, so a second array is needed.
        placed.Rotation.resize(count);
        ForEachNufftBlock(count, BlockPoints, Threads_, [&](std::size_t first, std::size_t last) {
            for (std::size_t j = first; j < last; ++j) {
                placed.Rotation[j] = rotation[placed.Points.Order[j]];
            }
        });
    }
    // Points given in another order than their own: the two orders composed.
    if (!order.empty()) {
        if (placed.Points.Order.empty()) {
            placed.Points.Order.assign(order.begin(), order.end());
        } else {
            // Entry j depends only on its own old value, so this works in place. With order {2, 0,
            // 1} and a new Order {1, 2, 0}, the result is {0, 1, 2}.
            ForEachNufftBlock(count, BlockPoints, Threads_, [&](std::size_t first, std::size_t last) {
                for (std::size_t j = first; j < last; ++j) {
                    placed.Points.Order[j] = order[placed.Points.Order[j]];
                }
            });
        }
    }
    return placed;
}

void TEvenGridPlan::ExecuteInto(const TPlacedTimes& placed,
                                std::span<const std::span<const double>> strengths,
                                std::span<const TNufftType1Plan::TModeSink> take) const {
    const auto same = [](TDoubleDouble a, TDoubleDouble b) { return a.Hi == b.Hi && a.Lo == b.Lo; };
    if (placed.GridSize != Nufft_.GridSize() || !same(placed.CentreTurns, CentreTurns_) ||
        !same(placed.StepTurns, StepTurns_) || !same(placed.Epoch, Epoch_)) {
        throw std::invalid_argument("times placed for another grid, frequencies or epoch");
    }
    // Every vector is checked before the transform starts, so no sink has been called when this
    // throws.
    for (const std::span<const double> strength : strengths) {
        if (strength.size() != placed.Rotation.size()) {
            throw std::invalid_argument("times and strengths of different counts");
        }
    }
    Nufft_.ExecuteBinned(placed.Points, placed.Rotation, strengths, take);
}

std::vector<std::vector<std::complex<double>>>
TEvenGridPlan::ExecuteTogether(const TPlacedTimes& placed,
                               std::span<const std::span<const double>> strengths) const {
    std::vector<std::vector<std::complex<double>>> sums(strengths.size());
    std::vector<TNufftType1Plan::TModeSink> take;
    // The sinks hold references into sums, which therefore must not grow while they live. Threads
    // may call one sink at once, but with separate ranges of modes.
    for (std::vector<std::complex<double>>& modes : sums) {
        modes.resize(Nufft_.ModeCount());
        take.emplace_back([&modes](std::size_t first, std::span<const std::complex<double>> made) {
            std::copy(made.begin(), made.end(), modes.begin() + static_cast<std::ptrdiff_t>(first));
        });
    }
    ExecuteInto(placed, strengths, take);
    return sums;
}

std::vector<std::complex<double>> TEvenGridPlan::Execute(const TPlacedTimes& placed,
                                                         std::span<const double> c) const {
    return std::move(ExecuteTogether(placed, std::span(&c, 1)).front());
}

std::vector<std::complex<double>> TEvenGridPlan::Execute(std::span<const double> t,
                                                         std::span<const double> c) const {
    if (t.size() != c.size()) {
        throw std::invalid_argument("times and strengths of different counts");
    }
    return Execute(Place(t), c);
}

std::vector<std::complex<double>> EvenGridSums(std::span<const double> t, std::span<const double> c,
                                               long double omega0, long double domega, std::size_t count,
                                               long double epoch, double tolerance, unsigned threads) {
    // The plan's constructor throws for zero modes, so an empty grid is answered before it.
    if (count == 0) {
        return {};
    }
    return TEvenGridPlan(omega0, domega, count, epoch, tolerance, threads).Execute(t, c);
}

} // namespace zeltrovan

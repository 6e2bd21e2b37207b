#include "nufft/PlaceKernel.h"

#include "DirectSums.h"
#include "nufft/NufftKernels.h"
#include "support/GappedTimes.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace zeltrovan {
namespace {

// The placement one point at a time, with the cell and the quadrant in integers and jumps: the
// formula the kernels' bits are held to. Built without contraction, as the kernels are.
struct TPlaced {
    std::uint32_t Cell;
    double Offset;
    std::complex<double> Rotation;
};
TPlaced PlacedAlone(const TTimePhases& phases, double t) {
    const TDoubleDouble head = TwoSum(t, -phases.Epoch.Hi);
    const TDoubleDouble since = {head.Hi, head.Lo - phases.Epoch.Lo};
    const TDoubleDouble stepTurns = Product(phases.StepTurns, since);
    const TDoubleDouble centreTurns = Product(phases.CentreTurns, since);
    const TDoubleDouble u = Product(Fraction(stepTurns), {static_cast<double>(phases.GridSize), 0});
    double cell = NearestWhole(u.Hi - 0.5);
    double offset = (u.Hi - cell) + u.Lo;
    if (offset < 0) {
        cell -= 1;
        offset += 1;
    }
    if (offset >= 1) {
        cell += 1;
        offset -= 1;
    }
    const auto size = static_cast<std::int64_t>(phases.GridSize);
    const std::int64_t wrapped = (static_cast<std::int64_t>(cell) % size + size) % size;
    const TDoubleDouble centre = Fraction(centreTurns);
    const double a = centre.Hi + centre.Lo;
    const double quadrant = NearestWhole(4 * a);
    const auto [c, s] = TaylorCosSin((a - 0.25 * quadrant) * TwoPi);
    const std::int64_t q = static_cast<std::int64_t>(quadrant) & 3;
    const auto odd = static_cast<double>(q & 1);
    const double cosSign = 1 - static_cast<double>((q + 1) & 2);
    const double sinSign = 1 - static_cast<double>(q & 2);
    return {static_cast<std::uint32_t>(wrapped),
            offset,
            {cosSign * (c * (1 - odd) + s * odd), sinSign * (s * (1 - odd) + c * odd)}};
}

// The phases of TEvenGridPlan's frequencies omega0 + k domega, k < count, in cycles per unit.
TTimePhases GridPhases(long double firstCycles, long double stepCycles, std::size_t count, long double epoch,
                       std::size_t gridSize) {
    const long double twoPi = 2 * std::numbers::pi_v<long double>;
    return {Sum(TurnsOf(twoPi * firstCycles),
                Product(TurnsOf(twoPi * stepCycles), {static_cast<double>(count / 2), 0})),
            TurnsOf(twoPi * stepCycles), SplitLongDouble(epoch), gridSize};
}

struct TPlacement {
    TGridPoints Points;
    std::vector<std::complex<double>> Rotation;
    bool Valid = true;
};
// The times placed by one kernel in two calls, the second from an index no vector width divides.
TPlacement Place(const TNufftKernel& kernel, const TTimePhases& phases, const std::vector<double>& t) {
    TPlacement placed;
    placed.Points.Cell.resize(t.size());
    placed.Points.Offset.resize(t.size());
    placed.Rotation.resize(t.size());
    const std::size_t split = t.size() / 3;
    placed.Valid =
        PlaceTimes(kernel.Run.Place, phases, t, 0, split, placed.Points, placed.Rotation.data()) &&
        PlaceTimes(kernel.Run.Place, phases, t, split, t.size(), placed.Points, placed.Rotation.data());
    return placed;
}

std::vector<double> Spread(double start, double step, std::size_t count) {
    std::vector<double> t;
    for (std::size_t j = 0; j < count; ++j) {
        t.push_back(start + step * static_cast<double>(j));
    }
    return t;
}

// Times at k / 4 from 1 and the doubles either side: at 2^-10 turns a unit and 4096 cells,
// whole numbers of grid steps before the epoch's low part moves them by a hair either way.
std::vector<double> AtCellBoundaries() {
    std::vector<double> t;
    for (int k = -600; k < 600; ++k) {
        const double at = 1 + k / 4.0;
        t.insert(t.end(), {std::nextafter(at, -INFINITY), at, std::nextafter(at, INFINITY)});
    }
    return t;
}

TEST(PlaceKernels, EveryKernelGivesTheBitsOfThePlacementOnePointAtATime) {
    using testing::TGaps;
    const TDoubleDouble turnPer1024 = {0x1p-10, 0};
    struct TCase {
        const char* What;
        TTimePhases Phases;
        std::vector<double> T;
    };
    const TCase cases[] = {
        {"from 0 and -0, even", GridPhases(0.05L, 0.05L, 301, 0, 1024),
         [] {
             std::vector<double> t = Spread(0, 0.1, 1203);
             t.push_back(-0.0);
             return t;
         }()},
        {"from 1e6, exponential", GridPhases(0.01L, 0.005L, 400, 0, 6000),
         testing::GappedTimes(TGaps::Exponential, 1e6, 0.3, 2001, 5)},
        {"from 1e9, epoch at the start", GridPhases(1e-3L, 1e-5L, 9000, 1e9L, 20000),
         testing::GappedTimes(TGaps::Jittered, 1e9, 30, 1500, 6)},
        {"Julian dates", GridPhases(0.5L, 0.01L, 3000, 0, 7776), Spread(2459000.123, 0.01370001, 2500)},
        {"Julian dates, extended epoch inside",
         GridPhases(0.5L, 0.001L, 30000, 2459001.1234567891234L, 64800),
         testing::GappedTimes(TGaps::NightRuns, 2459000.123, 0.003, 1800, 7)},
        {"negative times and one at the epoch", GridPhases(0.2L, 0.02L, 1000, -5, 2048),
         Spread(-1e4 - 5, 7.123, 2810)},
        {"a grid past 2^31 cells", GridPhases(0.1L, 0.01L, 100, 0, 3u << 30),
         testing::GappedTimes(TGaps::Exponential, 1e6, 0.7, 1003, 8)},
        {"cell boundaries, moved down by 2^-58 steps",
         {turnPer1024, turnPer1024, {1, 0x1p-60}, 4096},
         AtCellBoundaries()},
        {"cell boundaries, moved up by 2^-58 steps",
         {turnPer1024, turnPer1024, {1, -0x1p-60}, 4096},
         AtCellBoundaries()},
        {"cell boundaries, moved up by 2^-48 steps",
         {turnPer1024, turnPer1024, {1, -0x1p-50}, 4096},
         AtCellBoundaries()},
        // The epoch's low part, 100.125 time units, adds three quarters of a turn to every step
        // phase: those already a quarter below a whole turn fall more than a grid's length off,
        // which the single wrap cannot place.
        {"an epoch whose low part outweighs the times since it",
         {{0.7, 0}, {0.0075, 0}, {0x1p60, 100.125}, 3000},
         Spread(0x1p60 - 256 * 400, 256, 801)},
    };
    for (const TCase& c : cases) {
        for (const TNufftKernel& kernel : NufftKernels()) {
            if (!kernel.Runs()) {
                continue;
            }
            const TPlacement placed = Place(kernel, c.Phases, c.T);
            ASSERT_TRUE(placed.Valid) << c.What << ", " << kernel.Name;
            for (std::size_t j = 0; j < c.T.size(); ++j) {
                const TPlaced alone = PlacedAlone(c.Phases, c.T[j]);
                ASSERT_EQ(placed.Points.Cell[j], alone.Cell) << c.What << ", " << kernel.Name << ", " << j;
                ASSERT_EQ(std::bit_cast<std::uint64_t>(placed.Points.Offset[j]),
                          std::bit_cast<std::uint64_t>(alone.Offset))
                    << c.What << ", " << kernel.Name << ", " << j;
                ASSERT_EQ(testing::Bits(placed.Rotation[j]), testing::Bits(alone.Rotation))
                    << c.What << ", " << kernel.Name << ", " << j;
            }
        }
    }
}

TEST(PlaceKernels, EveryKernelRefusesTimesNotFiniteAndPhasesOf2To50Turns) {
    // One turn a unit for the step and two for the centre: a time is its step phase.
    const TTimePhases phases = {{2, 0}, {1, 0}, {0, 0}, 1024};
    struct TCase {
        const char* What;
        double Time;
        bool Valid;
    };
    const TCase cases[] = {
        {"NaN", std::numeric_limits<double>::quiet_NaN(), false},
        {"infinite", INFINITY, false},
        {"minus infinite", -INFINITY, false},
        {"a step phase of 2^50 turns", 0x1p50, false},
        {"a centre phase of 2^50 turns", 0x1p49, false},
        {"a centre phase of -2^50 turns", -0x1p49, false},
        {"a centre phase just below 2^50 turns", std::nextafter(0x1p49, 0.0), true},
    };
    for (const TCase& c : cases) {
        for (const TNufftKernel& kernel : NufftKernels()) {
            if (!kernel.Runs()) {
                continue;
            }
            // Among ordinary times, first, inside and last of a kernel's call.
            for (const std::size_t at : {0u, 37u, 99u}) {
                std::vector<double> t = Spread(0.5, 0.25, 100);
                t[at] = c.Time;
                EXPECT_EQ(Place(kernel, phases, t).Valid, c.Valid)
                    << c.What << ", " << kernel.Name << ", at " << at;
            }
        }
    }
}

} // namespace
} // namespace zeltrovan

#include "DirectSums.h"
#include "model/Parallel.h"
#include "nufft/NufftKernels.h"
#include "nufft/NufftPlan.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>

namespace zeltrovan {
namespace {

struct TPoints {
    std::vector<double> X;
    std::vector<std::complex<double>> C;
};

// count points uniform on [-pi, pi) with strengths of random phase, the first few at the
// interval's ends and in its middle, where a fold onto the grid goes wrong first.
TPoints RandomPoints(std::uint64_t seed, std::size_t count) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> place(-std::numbers::pi, std::numbers::pi);
    std::normal_distribution<double> strength;
    // The interval is half open, so pi itself is already outside it and must fold to the same
    // place as -pi. The nextafter values are the last double below pi and the first above -pi.
    const double edges[] = {-std::numbers::pi, std::numbers::pi, std::nextafter(std::numbers::pi, 0.0),
                            std::nextafter(-std::numbers::pi, 0.0), 0.0};
    TPoints points;
    for (std::size_t j = 0; j < count; ++j) {
        points.X.push_back(j < std::size(edges) ? edges[j] : place(random));
        points.C.emplace_back(strength(random), strength(random));
    }
    return points;
}

TEST(NufftType1, MatchesTheDirectSumAtTheRequestedAccuracy) {
    struct TCase {
        std::size_t Modes;
        std::size_t Points;
        double Tolerance;
    };
    const TCase cases[] = {
        {1, 50, 1e-9},      {2, 300, 1e-12},    {7, 300, 1e-14},    {64, 1000, 1e-6}, {255, 1000, 1e-9},
        {256, 2000, 1e-12}, {999, 2000, 1e-14}, {1000, 2000, 1e-6}, {1000, 1, 1e-12}, {1500, 3000, 1e-9},
    };
    for (const TCase& c : cases) {
        // The seed differs from case to case, also between those with the same number of modes,
        // since the point count enters it.
        const TPoints points = RandomPoints(c.Modes * 7919 + c.Points, c.Points);
        const TNufftType1Plan plan(c.Modes, c.Tolerance, 2);
        ASSERT_EQ(plan.ModeCount(), c.Modes);
        std::vector<std::complex<double>> out(c.Modes);
        plan.Execute(points.X, points.C, out);
        // Modes run from -(Modes / 2) with the division rounded down: 7 modes are -3 to 3, 64 are
        // -32 to 31, and a single one is mode 0.
        const long first = -static_cast<long>(c.Modes / 2);
        const auto exact = testing::DirectType1(points.X, points.C, first, c.Modes);
        // On every mode, the band's edges included, relative to the largest.
        EXPECT_LE(testing::RelativeMaxError(out, exact), c.Tolerance)
            << c.Modes << " modes, " << c.Points << " points, tolerance " << c.Tolerance;
    }
}

// Plans of 999 and 1,000 modes share a fine grid of 2,000 but not their highest mode, so
// neither may take the other's kernel corrections: made one after the other in either order
// (each order at its own accuracy, so the first pair's corrections are not at hand for the
// second), each still matches the direct sum, the first also when run again after the second.
TEST(NufftType1, PlansOfNeighbouringModeCountsKeepTheirOwnCorrections) {
    struct TCase {
        std::size_t FirstModes, SecondModes;
        double Tolerance;
    };
    const TCase cases[] = {{999, 1000, 1e-9}, {1000, 999, 1e-11}};
    const TPoints points = RandomPoints(77, 1500);
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.FirstModes) + " then " + std::to_string(c.SecondModes) + " modes");
        const TNufftType1Plan first(c.FirstModes, c.Tolerance, 1);
        const TNufftType1Plan second(c.SecondModes, c.Tolerance, 1);
        ASSERT_EQ(first.GridSize(), second.GridSize());
        for (const TNufftType1Plan* plan : {&first, &second, &first}) {
            const std::size_t modes = plan->ModeCount();
            std::vector<std::complex<double>> out(modes);
            plan->Execute(points.X, points.C, out);
            const auto exact = testing::DirectType1(points.X, points.C, -static_cast<long>(modes / 2), modes);
            EXPECT_LE(testing::RelativeMaxError(out, exact), c.Tolerance) << modes << " modes";
        }
    }
}

TEST(NufftType1, ClusteredPointsAndPointsOutsideTheInterval) {
    // All points within a few fine cells (one run spreads them all, over the seam), and points
    // given outside [-pi, pi), which count modulo 2 pi.
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> near(-1e-3, 1e-3);
    TPoints points;
    for (int j = 0; j < 600; ++j) {
        // The points hug both ends from both sides. For j = 0 the shift puts x just above pi; j =
        // 1 is negated to just below pi; j = 2 stays just above -pi; j = 3 is shifted and negated
        // to just below -pi.
        const double x =
            -std::numbers::pi + std::fabs(near(random)) + (j % 3 == 0 ? 2 * std::numbers::pi : 0);
        points.X.push_back(j % 2 == 0 ? x : -x);
        // The strengths are all close to i, so they add up instead of cancelling and the largest
        // sum, which scales the error, is near 600.
        points.C.emplace_back(near(random), 1.0);
    }
    const TNufftType1Plan plan(301, 1e-12, 3);
    std::vector<std::complex<double>> out(301);
    plan.Execute(points.X, points.C, out);
    const auto exact = testing::DirectType1(points.X, points.C, -150, 301);
    EXPECT_LE(testing::RelativeMaxError(out, exact), 1e-12);
}

TEST(NufftType1, TheBitsDoNotDependOnTheThreads) {
    // Enough points for several sorting parts and spreading runs, modes for several blocks of
    // the grid.
    const TPoints points = RandomPoints(11, 300'000);
    std::vector<std::complex<double>> reference(40'001);
    // One thread gives the reference that the other runs must match bit for bit, whatever way the
    // work is divided.
    TNufftType1Plan(reference.size(), 1e-10, 1).Execute(points.X, points.C, reference);
    for (const unsigned threads : {2u, 7u, 0u}) {
        std::vector<std::complex<double>> out(reference.size());
        TNufftType1Plan(reference.size(), 1e-10, threads).Execute(points.X, points.C, out);
        for (std::size_t m = 0; m < out.size(); ++m) {
            ASSERT_EQ(testing::Bits(out[m]), testing::Bits(reference[m]))
                << threads << " threads, mode " << m;
        }
    }
    // Threads the system will not start leave their parts to the others.
    const TRefuseThreadStarts refuse(2);
    std::vector<std::complex<double>> out(reference.size());
    TNufftType1Plan(reference.size(), 1e-10, 7).Execute(points.X, points.C, out);
    for (std::size_t m = 0; m < out.size(); ++m) {
        ASSERT_EQ(testing::Bits(out[m]), testing::Bits(reference[m])) << "refused starts, mode " << m;
    }
}

TEST(NufftType1, BinningKeepsPointsInOrderAndSortsOthers) {
    constexpr std::size_t GridSize = 60'000;
    // Times in order sweep the grid about twice, crossing its seam; the same points shuffled.
    TGridPoints ordered;
    for (std::size_t j = 0; j < 50'000; ++j) {
        // u goes from 40000 to 159997.6. It first passes the seam between j = 8333, at 59999.2,
        // and j = 8334, at 60001.6, which becomes cell 1; the second crossing is at 120000.
        const double u = 40'000 + 2.4 * static_cast<double>(j);
        ordered.Cell.push_back(static_cast<std::uint32_t>(std::fmod(std::floor(u), GridSize)));
        ordered.Offset.push_back(u - std::floor(u));
    }
    TGridPoints shuffled = ordered;
    testing::ShuffleTogether(5, shuffled.Cell, shuffled.Offset);
    for (const bool inOrder : {true, false}) {
        const TBinnedPoints binned = BinPoints(GridSize, inOrder ? ordered : shuffled, 3);
        // An empty Order means the points were left as given. Only the shuffled points need a
        // permutation.
        EXPECT_EQ(binned.Order.empty(), inOrder);
        std::size_t next = 0;
        for (const TPointRun run : binned.Runs) {
            // Each run starts where the last one ended and none is empty. With the total checked
            // after the loop, every point is in exactly one run.
            ASSERT_EQ(run.First, next);
            ASSERT_GT(run.Count, 0u);
            const auto cells = std::span(binned.Points.Cell).subspan(run.First, run.Count);
            const auto [low, high] = std::minmax_element(cells.begin(), cells.end());
            // A run crossing the seam would take a subgrid as wide as the grid.
            EXPECT_LE(*high - *low, 1024u) << "run from " << run.First;
            next += run.Count;
        }
        EXPECT_EQ(next, ordered.Cell.size());
        // Keeps the runs from becoming too many: the integer divisions give 12 + 58 = 70, so at
        // most 144 runs are allowed.
        EXPECT_LE(binned.Runs.size(), 2 * (50'000 / 4096 + GridSize / 1024) + 4) << inOrder;
    }
}

TEST(NufftType1, EverySpreadingKernelGivesThePlainBits) {
    const TPoints points = RandomPoints(13, 20'000);
    constexpr std::size_t GridSize = 6000;
    TGridPoints grid;
    for (const double x : points.X) {
        const double u = (x + std::numbers::pi) / (2 * std::numbers::pi) * GridSize;
        grid.Cell.push_back(static_cast<std::uint32_t>(u) % GridSize);
        grid.Offset.push_back(u - std::floor(u));
    }
    // Every width from 3 to 16, odd and even.
    for (int digits = 0; digits <= 14; ++digits) {
        const TEsKernel kernel = EsKernelFor(digits == 0 ? 0.5 : std::pow(10.0, -digits));
        std::vector<std::complex<double>> plain(GridSize);
        SpreadPoints(kernel, GridSize, grid, points.C, plain.data(), 3,
                     NufftKernels().front().Run.SpreadRuns());
        for (const TNufftKernel& loops : NufftKernels()) {
            if (!loops.Runs()) {
                continue;
            }
            std::vector<std::complex<double>> spread(GridSize);
            SpreadPoints(kernel, GridSize, grid, points.C, spread.data(), 3, loops.Run.SpreadRuns());
            for (std::size_t l = 0; l < GridSize; ++l) {
                ASSERT_EQ(testing::Bits(spread[l]), testing::Bits(plain[l]))
                    << "width " << kernel.Width << ", loops " << loops.Name << ", cell " << l;
            }
        }
    }
}

TEST(NufftType1, NoPointsGiveZeros) {
    const TNufftType1Plan plan(10, 1e-9, 1);
    // Filled with ones, so that an Execute which returned early without writing would fail.
    std::vector<std::complex<double>> out(10, {1.0, 1.0});
    plan.Execute({}, {}, out);
    for (const std::complex<double> value : out) {
        EXPECT_EQ(value, std::complex<double>());
    }
}

TEST(NufftType1, RejectsWhatItCannotTransform) {
    EXPECT_THROW(TNufftType1Plan(0, 1e-9, 1), std::invalid_argument);
    EXPECT_THROW(TNufftType1Plan(10, 0, 1), std::invalid_argument);
    // The tolerance must lie strictly between 0 and 1, and NaN must be refused as well.
    EXPECT_THROW(TNufftType1Plan(10, 1, 1), std::invalid_argument);
    EXPECT_THROW(TNufftType1Plan(10, std::nan(""), 1), std::invalid_argument);
    const TNufftType1Plan plan(10, 1e-9, 1);
    std::vector<std::complex<double>> out(10);
    std::vector<std::complex<double>> c(2);
    const std::vector<double> infinite = {0.5, INFINITY};
    // Two points, two strengths and ten modes fit together here, so the infinite point is the one
    // thing to refuse. The calls below have finite points and break one length each: two strengths
    // for one point, then nine outputs for ten modes.
    EXPECT_THROW(plan.Execute(infinite, c, out), std::invalid_argument);
    const std::vector<double> one = {0.5};
    EXPECT_THROW(plan.Execute(one, c, out), std::invalid_argument);
    std::vector<std::complex<double>> shortOut(9);
    const std::vector<double> two = {0.5, 1.5};
    EXPECT_THROW(plan.Execute(two, c, shortOut), std::invalid_argument);
}

// The output's size is checked before any point is placed: with a point that cannot be placed
// as well, the size is what fails.
TEST(NufftType1, AWrongOutputSizeFailsBeforeThePoints) {
    const TNufftType1Plan plan(10, 1e-9, 1);
    const std::vector<double> x = {0.5, INFINITY};
    const std::vector<std::complex<double>> c(2);
    for (const std::size_t size : {0u, 9u, 11u}) {
        std::vector<std::complex<double>> out(size);
        try {
            plan.Execute(x, c, out);
            ADD_FAILURE() << "no failure for an output of " << size;
        } catch (const std::invalid_argument& failure) {
            EXPECT_STREQ(failure.what(), "NUFFT output not of the plan's mode count") << size;
        }
    }
}

} // namespace
} // namespace zeltrovan

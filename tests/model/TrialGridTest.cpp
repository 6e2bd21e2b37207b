#include "model/TrialGrid.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace zeltrovan {
namespace {

// The periods an even scan has always printed, counted from its shortest: the derivative
// method's outputs rest on them, and every other method now prints them too.
TEST(TrialGrid, AnEvenScanKeepsThePeriodsItHasAlwaysPrinted) {
    struct TCase {
        double From;
        double To;
        std::uint32_t Count;
        std::vector<std::pair<std::size_t, double>> Periods; // counted from the shortest
    };
    const TCase cases[] = {
        {0.7,
         1.3,
         7,
         {{0, 0.7},
          {1, 0.7583333333333333},
          {2, 0.8272727272727273},
          {3, 0.9099999999999999},
          {4, 1.011111111111111},
          {5, 1.1375},
          {6, 1.3}}},
        {0.5,
         50,
         100000,
         {{0, 0.5},
          {1, 0.500004950098507},
          {49999, 0.9900893049681792},
          {99998, 49.950548462506745},
          {99999, 50}}},
        // A range so wide that the longest period's frequency, whole steps below the shortest's,
        // rounds back to 741308.52325756184: the ends are the periods given.
        {0.0021122125993885354,
         741308.52326440264,
         6411,
         {{0, 0.0021122125993885354}, {6410, 741308.52326440264}}},
        {1.7, 2, 1, {{0, 1.7}}},
    };
    for (const TCase& c : cases) {
        const std::string what =
            std::to_string(c.From) + ":" + std::to_string(c.To) + ":" + std::to_string(c.Count);
        const TTrialGrid grid = EvenFrequencyPeriods(c.From, c.To, c.Count);
        ASSERT_EQ(grid.Periods.size(), c.Count) << what;
        EXPECT_TRUE(grid.Even) << what;
        // Ascending in frequency: the longest period first.
        EXPECT_TRUE(std::is_sorted(grid.Periods.rbegin(), grid.Periods.rend())) << what;
        for (const auto& [fromShortest, period] : c.Periods) {
            EXPECT_EQ(grid.Periods[c.Count - 1 - fromShortest], period) << what << " point " << fromShortest;
        }
        // The shortest period's frequency is held exactly, the others whole steps below it.
        EXPECT_EQ(TrialFrequency(grid, c.Count - 1), 1.0L / c.From) << what;
        if (c.Count > 1) {
            EXPECT_EQ(TrialFrequency(grid, 0), 1.0L / c.From - (c.Count - 1) * grid.Step) << what;
            // Within the rounding of a double near 1 / to and of the steps' sum near 1 / from.
            EXPECT_NEAR(static_cast<double>(TrialFrequency(grid, 0)), 1 / c.To, 1e-15 / c.To + 1e-18 / c.From)
                << what;
        }
    }
}

// An automatic grid counts up from its first frequency, each step added to it in extended
// precision: its highest frequency is not one held exactly, as a scan's from its top would be.
TEST(TrialGrid, AnAutomaticGridCountsUpFromItsFirstFrequency) {
    const long double first = 0.04L;
    const long double step = 0.08L;
    const TTrialGrid grid = EvenFrequencyGrid(first, step, 138);
    ASSERT_EQ(grid.Periods.size(), 138U);
    std::size_t differFromTheTop = 0;
    const long double top = first + 137 * step;
    for (std::size_t k = 0; k < grid.Periods.size(); ++k) {
        const long double frequency = first + static_cast<long double>(k) * step;
        ASSERT_EQ(TrialFrequency(grid, k), frequency) << k;
        EXPECT_EQ(grid.Periods[k], static_cast<double>(1.0L / frequency)) << k;
        differFromTheTop += frequency != top - static_cast<long double>(137 - k) * step ? 1 : 0;
    }
    EXPECT_GT(differFromTheTop, 0U);
}

// Listed periods are printed as given, by ascending frequency, each at its extended reciprocal.
TEST(TrialGrid, ListedPeriodsRunByFrequency) {
    const TTrialGrid grid = ListedPeriods({3.0, 0.2, 1.7, 40.0, 0.05, 1.7});
    EXPECT_FALSE(grid.Even);
    EXPECT_EQ(grid.Periods, (std::vector<double>{40.0, 3.0, 1.7, 1.7, 0.2, 0.05}));
    for (std::size_t k = 0; k < grid.Periods.size(); ++k) {
        EXPECT_EQ(TrialFrequency(grid, k), 1.0L / grid.Periods[k]);
    }
}

// The nearest point by frequency, the lower of two equally near, clamped at the grid's ends, on
// an even grid (frequencies 1 to 4) and a listed one (1, 2 and 4).
TEST(TrialGrid, NearestFrequencyIndexTakesTheLowerOfTwoEquallyNear) {
    struct TCase {
        double Frequency;
        std::size_t Even;
        std::size_t Listed;
    };
    const TCase cases[] = {
        {-1, 0, 0}, {0.1, 0, 0}, {1, 0, 0},   {1.5, 0, 0}, {1.51, 1, 1}, {2, 1, 1},   {2.9, 2, 1},
        {3, 2, 1},  {3.1, 2, 2}, {3.5, 2, 2}, {3.6, 3, 2}, {4, 3, 2},    {100, 3, 2},
    };
    const TTrialGrid even = EvenFrequencyGrid(1, 1, 4);
    const TTrialGrid listed = ListedPeriods({0.25, 1, 0.5});
    for (const TCase& c : cases) {
        EXPECT_EQ(NearestFrequencyIndex(even, c.Frequency), c.Even) << c.Frequency;
        EXPECT_EQ(NearestFrequencyIndex(listed, c.Frequency), c.Listed) << c.Frequency;
    }
    EXPECT_EQ(NearestFrequencyIndex(ListedPeriods({2.0}), 7), 0U);
}

} // namespace
} // namespace zeltrovan

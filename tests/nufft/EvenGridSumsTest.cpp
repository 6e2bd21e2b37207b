/*
 * Checks sums of real strengths at uneven times, over evenly spaced frequencies, against long
 * double direct sums. Series makes reproducible input; the accuracy tests send it through
 * EvenGridSums or a TEvenGridPlan and bound the largest error relative to the largest exact sum.
 * With a plan, Place prepares the times once for several Execute calls, provided the executing
 * plan has the same epoch and frequency step, and PlaceDoubled derives from that the placement for
 * twice the frequencies. Further tests require equal bits across thread counts and batches, and
 * exceptions for input that does not fit together.
 */
#include "DirectSums.h"
#include "nufft/NufftPlan.h"
#include "support/GappedTimes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>

namespace zeltrovan {
namespace {

constexpr long double TwoPi = 2 * std::numbers::pi_v<long double>;

using testing::TGaps;

// count times from start, `step` apart on average, with weights: a sine under noise (and the
// same weights as complex numbers, for the direct sums).
struct TSeries {
    std::vector<double> T;
    std::vector<double> W;
    std::vector<std::complex<double>> Exact;
};
// The three arrays stay aligned by index, and Exact holds W with zero imaginary parts. The seed
// fixes both the gaps and the noise, so a failing case can be repeated.
TSeries Series(TGaps gaps, double start, double step, std::size_t count, std::uint64_t seed) {
    TSeries series;
    series.T = testing::GappedTimes(gaps, start, step, count, seed);
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> uniform(-0.5, 0.5);
    for (std::size_t j = 0; j < count; ++j) {
        series.W.push_back(std::sin(0.7 * static_cast<double>(j)) + uniform(random));
        series.Exact.emplace_back(series.W.back());
    }
    return series;
}

TEST(EvenGridSums, MatchExtendedDirectSumsOnLateAndIrregularAxes) {
    struct TCase {
        const char* What;
        TGaps Gaps;
        double Start;
        double Step;
        std::size_t Points;
        // Frequencies in cycles per unit of time, and the epoch.
        long double FirstFrequency;
        long double LastFrequency;
        std::size_t Count;
        long double Epoch;
    };
    // The first case samples every 0.1, a rate of 10, yet asks for frequencies up to 15, so the
    // sums must also hold where an even series repeats its spectrum.
    const TCase cases[] = {
        {"from 0, even, past the sampling rate", TGaps::Even, 0, 0.1, 1200, 0.05L, 15, 301, 0},
        {"from 1e6, exponential", TGaps::Exponential, 1e6, 0.3, 1500, 0.01L, 2, 400, 0},
        {"Unix times, jittered", TGaps::Jittered, 1.7e9, 30, 1500, 1e-3L, 1e-2L, 257, 0},
        {"Unix times, epoch at the start", TGaps::Jittered, 1.7e9, 30, 1500, 1e-3L, 1e-2L, 256, 1.7e9L},
        {"Julian dates, night runs", TGaps::NightRuns, 2459000.123, 0.003, 1800, 0.5L, 30, 500, 0},
        {"Julian dates, epoch inside", TGaps::NightRuns, 2459000.123, 0.003, 1800, 0.5L, 30, 333, 2459001.5L},
        // An epoch no double holds: its extended digits count.
        {"Julian dates, extended epoch", TGaps::Jittered, 2459000.123, 0.003, 1000, 0.5L, 30, 200,
         2459000.1234567891234L},
        {"one frequency", TGaps::Exponential, 1e6, 0.3, 500, 0.7L, 0.7L, 1, 0},
    };
    for (const TCase& c : cases) {
        const TSeries series = Series(c.Gaps, c.Start, c.Step, c.Points, c.Points);
        const long double omega0 = TwoPi * c.FirstFrequency;
        // Count frequencies have Count - 1 gaps: 301 of them from 0.05 to 15 lie 14.95 / 300
        // apart. A single frequency has no gap and the formula would give 0 / 0, so its step is
        // set to 1.
        const long double domega =
            c.Count > 1 ? TwoPi * (c.LastFrequency - c.FirstFrequency) / static_cast<long double>(c.Count - 1)
                        : 1;
        const auto sums = EvenGridSums(series.T, series.W, omega0, domega, c.Count, c.Epoch, 1e-12, 3);
        ASSERT_EQ(sums.size(), c.Count) << c.What;
        const auto exact = testing::DirectEvenGrid(series.T, series.Exact, omega0, domega, c.Count, c.Epoch);
        // Each phase, in turns, is rounded once in long double here and in the direct sum; in
        // doubles it would be off by 1e-8 of a radian and more at these times. The kernel meets
        // its tolerance about, not to the digit: twice it bounds every case.
        const long double end = series.T.back();
        // Counts one rounding for each of the two sums. With an 80-bit long double, Unix times at
        // frequency 1e-2 and epoch 0 make about 1.7e7 turns, which allows 2.3e-11, more than the
        // kernel's 2e-12. With the epoch at the start only some 450 turns remain and the term is
        // negligible.
        const auto phaseRounding =
            static_cast<double>(2 * TwoPi * std::numeric_limits<long double>::epsilon() *
                                std::fabs(c.LastFrequency * (end - c.Epoch)));
        EXPECT_LE(testing::RelativeMaxError(sums, exact), 2e-12 + phaseRounding) << c.What;
        // The same sums on one thread instead of three must agree to the last bit, not just within
        // the tolerance.
        const auto alone = EvenGridSums(series.T, series.W, omega0, domega, c.Count, c.Epoch, 1e-12, 1);
        for (std::size_t k = 0; k < c.Count; ++k) {
            ASSERT_EQ(testing::Bits(alone[k]), testing::Bits(sums[k]))
                << c.What << ", one thread, frequency " << k;
        }
    }
}

TEST(EvenGridSums, PlacedTimesServeManyStrengthsAndPlansOfOtherTolerances) {
    const TSeries series = Series(TGaps::NightRuns, 2459000.123, 0.003, 800, 3);
    const TEvenGridPlan fine(TwoPi * 0.5L, TwoPi * 0.1L, 300, 2459001, 1e-12, 2);
    const TEvenGridPlan coarse(TwoPi * 0.5L, TwoPi * 0.1L, 300, 2459001, 1e-3, 2);
    // Placed by the fine plan but also executed by the coarse one: the two differ in tolerance
    // alone, so a placement must not depend on it.
    const TEvenGridPlan::TPlacedTimes placed = fine.Place(series.T);
    const auto exact =
        testing::DirectEvenGrid(series.T, series.Exact, TwoPi * 0.5L, TwoPi * 0.1L, 300, 2459001);
    EXPECT_LE(testing::RelativeMaxError(fine.Execute(placed, series.W), exact), 1e-12);
    EXPECT_LE(testing::RelativeMaxError(coarse.Execute(placed, series.W), exact), 1e-3);
    const TEvenGridPlan otherEpoch(TwoPi * 0.5L, TwoPi * 0.1L, 300, 2459000, 1e-12, 2);
    // A placement is tied to the epoch and the frequency step it was made with. Another plan must
    // refuse it, since its sums would be taken at the wrong phases.
    EXPECT_THROW(otherEpoch.Execute(placed, series.W), std::invalid_argument);
    const TEvenGridPlan otherStep(TwoPi * 0.5L, TwoPi * 0.2L, 300, 2459001, 1e-12, 2);
    EXPECT_THROW(otherStep.Execute(placed, series.W), std::invalid_argument);
    // 10 strengths for 800 placed times.
    EXPECT_THROW(fine.Execute(placed, std::span(series.W).first(10)), std::invalid_argument);
}

TEST(EvenGridSums, StrengthsSpreadTogetherGiveTheirBitsAlone) {
    const TSeries series = Series(TGaps::Exponential, 1e6, 0.3, 5000, 4);
    std::vector<double> squared, negated;
    for (const double w : series.W) {
        squared.push_back(w * w);
        negated.push_back(-w);
    }
    // The times span about 1500 units from 1e6, so this epoch lies inside them and the times since
    // it take both signs.
    const TEvenGridPlan plan(TwoPi * 0.01L, TwoPi * 0.001L, 700, 1e6 + 700, 1e-12, 3);
    const TEvenGridPlan::TPlacedTimes placed = plan.Place(series.T);
    // Three vectors: a pair spread together and one alone.
    const std::span<const double> strengths[] = {series.W, squared, negated};
    const auto together = plan.ExecuteTogether(placed, strengths);
    ASSERT_EQ(together.size(), 3u);
    for (std::size_t s = 0; s < 3; ++s) {
        // Each vector is summed again by itself, so the batch may share work between vectors but
        // must not let one change another's rounding.
        const auto alone = plan.Execute(placed, strengths[s]);
        for (std::size_t k = 0; k < alone.size(); ++k) {
            ASSERT_EQ(testing::Bits(together[s][k]), testing::Bits(alone[k]))
                << "vector " << s << ", frequency " << k;
        }
    }
}

// The placement at twice the frequencies taken from the single one: times in order and the
// same times shuffled, whose spreading order the doubled placement must compose with its own.
TEST(EvenGridSums, DoubledPlacementMatchesTheDirectSumsAtTwiceTheFrequencies) {
    const TSeries series = Series(TGaps::NightRuns, 2459000.123, 0.003, 3000, 8);
    TSeries shuffled = series;
    // The same swaps are applied to all three arrays, so each time keeps its strength and the sums
    // change by rounding alone.
    testing::ShuffleTogether(9, shuffled.T, shuffled.W, shuffled.Exact);
    const long double omega0 = TwoPi * 0.5L;
    const long double domega = TwoPi * 0.01L;
    const TEvenGridPlan single(omega0, domega, 3000, 2459001.5L, 1e-12, 2);
    // Start and step are both doubled, so frequency k is twice the single plan's frequency k. The
    // count and the epoch stay the same.
    const TEvenGridPlan doubled(2 * omega0, 2 * domega, 3000, 2459001.5L, 1e-11, 2);
    // The cast gives both list elements the type const TSeries*, without which the list's type
    // could not be deduced.
    for (const TSeries* s : {&series, static_cast<const TSeries*>(&shuffled)}) {
        const TEvenGridPlan::TPlacedTimes placed = single.Place(s->T);
        const auto exact = testing::DirectEvenGrid(s->T, s->Exact, 2 * omega0, 2 * domega, 3000, 2459001.5L);
        EXPECT_LE(testing::RelativeMaxError(doubled.Execute(doubled.PlaceDoubled(placed), s->W), exact),
                  2e-11)
            << (s == &series ? "in order" : "shuffled");
    }
    const TEvenGridPlan::TPlacedTimes placed = single.Place(series.T);
    // The plan that made the placement is not at twice its own frequencies, so it must refuse to
    // double it.
    EXPECT_THROW(single.PlaceDoubled(placed), std::invalid_argument);
    const TEvenGridPlan otherEpoch(2 * omega0, 2 * domega, 3000, 2459001, 1e-11, 2);
    // Here the frequencies are doubled correctly and the epoch alone differs, by half a unit.
    EXPECT_THROW(otherEpoch.PlaceDoubled(placed), std::invalid_argument);
}

TEST(EvenGridSums, OnePlanServesManySeries) {
    const TEvenGridPlan plan(TwoPi * 0.1L, TwoPi * 0.01L, 200, 0, 1e-9, 2);
    EXPECT_EQ(plan.Count(), 200u);
    // Nothing of the first series may remain in the plan: the second has other times and strengths
    // and must meet the same bound.
    for (const std::uint64_t seed : {1u, 2u}) {
        const TSeries series = Series(TGaps::Exponential, 1e6, 0.5, 700, seed);
        const auto exact =
            testing::DirectEvenGrid(series.T, series.Exact, TwoPi * 0.1L, TwoPi * 0.01L, 200, 0);
        EXPECT_LE(testing::RelativeMaxError(plan.Execute(series.T, series.W), exact), 3e-9) << seed;
    }
}

TEST(EvenGridSums, RejectWhatTheyCannotSum) {
    const std::vector<double> t = {1.0, NAN};
    const std::vector<double> w(2, 1.0);
    EXPECT_THROW(EvenGridSums(t, w, 1, 0.1L, 10, 0, 1e-9, 1), std::invalid_argument);
    // first(1) drops the NaN, so the lengths, one time against two strengths, are what must be
    // refused here.
    EXPECT_THROW(EvenGridSums(std::span(t).first(1), w, 1, 0.1L, 10, 0, 1e-9, 1), std::invalid_argument);
    EXPECT_THROW(TEvenGridPlan(INFINITY, 0.1L, 10, 0, 1e-9, 1), std::invalid_argument);
    // With no frequencies the result is empty, even though t still holds the NaN that throws
    // above.
    EXPECT_TRUE(EvenGridSums(t, w, 1, 0.1L, 0, 0, 1e-9, 1).empty());
}

} // namespace
} // namespace zeltrovan

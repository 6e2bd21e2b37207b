#include "periodogram/BoxLeastSquares.h"

#include "LightCurves.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace zeltrovan {
namespace {

using testing::LightCurve;
using testing::TBox;
using testing::TLightCurve;

TBoxOptions Durations() {
    return {{0.05, 0.08, 0.1, 0.12, 0.15}, 10, TBoxObjective::Likelihood};
}

// Durations from 1 to 4 hours, epochs 2.5 minutes apart at 2.5 hours: an epoch off by half a
// step at the first transit is made up by a period off by about a quarter of that, so the
// epoch grid bounds the period as well as the noise.
TBoxOptions HourDurations() {
    return {{1.0 / 24, 1.5 / 24, 2.0 / 24, 2.5 / 24, 3.0 / 24, 4.0 / 24}, 60, TBoxObjective::Likelihood};
}

// The distance of a transit time from the true epoch, in a period either way.
double EpochDistance(double found, double epoch, double period) {
    const double d = std::fmod(std::abs(found - epoch), period);
    return std::min(d, period - d);
}

TEST(BoxLeastSquares, FindsATessLikeTransitToItsPeriodEpochAndDepth) {
    // 27 days at a 2-minute cadence, P = 3.2107 d, depth 0.5 %, 2.5 h, noise 0.1 % a point; on a
    // Julian-date axis.
    const TBox planet{3.2107, 1.3, 2.5 / 24, 0.005};
    const double start = 2459000.5;
    const TLightCurve curve = LightCurve(11, 27, 2, {planet}, 1e-3, start);
    // Frequency steps of 1e-5 per day: periods near 3.2 d about 1e-4 apart.
    const TTrialGrid grid = EvenFrequencyPeriods(2.5, 4.5, 17779);
    const std::vector<TFoundBox> found = FindBoxes(curve.T, curve.Y, {}, HourDurations(), grid, 1, 4);
    ASSERT_EQ(found.size(), 1U);
    // A shift of the transits by less than the 2-minute cadence over the eight periods moves no
    // point in or out, so several grid points hold the best boxes: the middle of them is within
    // a grid step.
    EXPECT_NEAR(found[0].Period, planet.Period, 1e-4);
    EXPECT_LT(EpochDistance(found[0].Fit.TransitTime - start, planet.Epoch, planet.Period), 10.0 / 1440);
    EXPECT_NEAR(found[0].Fit.Depth, planet.Depth, 0.1 * planet.Depth);
    EXPECT_EQ(found[0].Statistics.TransitCount, 9U);
    EXPECT_LT(found[0].Statistics.OddEvenSigma, 3);
}

TEST(BoxLeastSquares, TwoPlanetsAreFoundOneAfterTheOther) {
    const TBox inner{3.2107, 1.3, 2.5 / 24, 0.005};
    const TBox outer{7.91, 2.9, 3.5 / 24, 0.004};
    const TLightCurve curve = LightCurve(12, 27, 2, {inner, outer}, 1e-3);
    const TTrialGrid grid = EvenFrequencyPeriods(2, 9, 20000);
    const std::vector<TFoundBox> found = FindBoxes(curve.T, curve.Y, {}, Durations(), grid, 2, 4);
    ASSERT_EQ(found.size(), 2U);
    // Found: each box's transits line up within a tenth of its duration over the span.
    EXPECT_LT(std::abs(found[0].Period - inner.Period) * 8, 0.1 * inner.Duration);
    EXPECT_LT(std::abs(found[1].Period - outer.Period) * 3, 0.1 * outer.Duration);
    EXPECT_LT(EpochDistance(found[1].Fit.TransitTime, outer.Epoch, outer.Period), 10.0 / 1440);
    EXPECT_EQ(found[1].Statistics.TransitCount, 4U);
}

TEST(BoxLeastSquares, AnEclipsingBinaryAtHalfItsPeriodHasUnequalOddAndEvenDepths) {
    // P = 2.6996 d, primary 1 %, secondary 0.6 % half a period later: one box of both at half the
    // period holds more of the signal than one of the primary alone at the full period.
    const double period = 2.6996;
    const TLightCurve curve =
        LightCurve(13, 27, 30, {{period, 0.8, 0.12, 0.01}, {period, 0.8 + period / 2, 0.12, 0.006}}, 1e-3);
    const TTrialGrid grid = EvenFrequencyPeriods(1, 3, 20000);
    const std::vector<TFoundBox> found = FindBoxes(curve.T, curve.Y, {}, Durations(), grid, 1, 4);
    ASSERT_EQ(found.size(), 1U);
    EXPECT_NEAR(found[0].Period, period / 2, 1e-3);
    EXPECT_GT(found[0].Statistics.OddEvenSigma, 3);
}

TEST(BoxLeastSquares, TheScanDoesNotDependOnTheThreads) {
    testing::TDraws draws(14);
    const std::vector<double> t = testing::ExponentialTimes(draws, 500, 0.05);
    std::vector<double> y(t.size()), w(t.size());
    for (std::size_t j = 0; j < t.size(); ++j) {
        y[j] = draws.Normal();
        w[j] = draws.Uniform(0.5, 2);
    }
    const TBoxLeastSquares search(t, y, w, Durations());
    const TTrialGrid grid = EvenFrequencyPeriods(1, 5, 301);
    const std::vector<TBoxFit> one = search.Scan(grid, 1);
    const std::vector<TBoxFit> many = search.Scan(grid, 7);
    for (std::size_t k = 0; k < one.size(); ++k) {
        ASSERT_TRUE(one[k].Found);
        EXPECT_EQ(one[k].Power, many[k].Power);
        EXPECT_EQ(one[k].TransitTime, many[k].TransitTime);
        EXPECT_EQ(one[k].Depth, many[k].Depth);
    }
}

TEST(BoxLeastSquares, TheSearchAtSurveySpeedKeepsTheBestBoxOfTheRule) {
    // A dense series, whose folds come from running sums over time, and a sparse one over a
    // long span, whose folds bin each point: the search's best is the rule's best, and its
    // row the rule's row, whatever the threads.
    const TBox planet{2.7, 0.9, 0.1, 0.004};
    const TLightCurve dense = LightCurve(15, 20, 10, {planet}, 1e-3);
    testing::TDraws draws(16);
    std::vector<double> sparseT = testing::ExponentialTimes(draws, 1500, 0.5);
    std::vector<double> sparseY(sparseT.size());
    for (std::size_t j = 0; j < sparseT.size(); ++j) {
        const bool in = std::abs(std::fmod(sparseT[j] - 0.9 + 1.35, 2.7) - 1.35) < 0.15;
        sparseY[j] = 1 - (in ? 0.004 : 0) + 1e-3 * draws.Normal();
    }
    const TTrialGrid grid = EvenFrequencyPeriods(1.5, 4, 3001);
    for (const auto& [t, y] : {std::pair{dense.T, dense.Y}, std::pair{sparseT, sparseY}}) {
        const TBoxLeastSquares search(t, y, {}, {{0.08, 0.1, 0.3}, 10, TBoxObjective::Likelihood});
        const std::vector<TBoxFit> rule = search.Scan(grid, 4);
        const TBoxLeastSquares::TSearch fast = search.Search(grid, 4);
        double highest = 0;
        for (const TBoxFit& fit : rule) {
            highest = std::max(highest, fit.Power);
        }
        const TBoxFit& best = fast.Fits[fast.Best];
        EXPECT_NEAR(best.Power, highest, 1e-12 * highest);
        EXPECT_EQ(best.Power, rule[fast.Best].Power);
        EXPECT_EQ(best.TransitTime, rule[fast.Best].TransitTime);
        EXPECT_EQ(best.Depth, rule[fast.Best].Depth);
        EXPECT_NEAR(grid.Periods[fast.Best], planet.Period, 0.01);
        // The same on one thread.
        const TBoxLeastSquares::TSearch alone = search.Search(grid, 1);
        EXPECT_EQ(alone.Best, fast.Best);
        for (std::size_t k = 0; k < grid.Periods.size(); ++k) {
            ASSERT_EQ(alone.Fits[k].Power, fast.Fits[k].Power) << k;
        }
    }
}

TEST(BoxLeastSquares, NoBoxInAFlatSeries) {
    const std::vector<double> t = {0, 1, 2, 3, 4, 5};
    // Every box's depth is 0, and only a positive one counts.
    const std::vector<double> flat(t.size(), 1.0);
    const TBoxFit fit = TBoxLeastSquares(t, flat, {}, {{0.5}, 10, TBoxObjective::Snr}).AtPeriod(2.5);
    EXPECT_FALSE(fit.Found);
    EXPECT_EQ(fit.Power, 0);
}

TEST(BoxDefaults, DurationsFollowTheShortestPeriodAndTheCadence) {
    const std::vector<double> cadence = {0, 0.01, 0.02, 0.03, 0.04};
    const std::vector<double> durations = DefaultBoxDurations(cadence, 2);
    ASSERT_EQ(durations.size(), 5U);
    EXPECT_DOUBLE_EQ(durations.front(), 0.02);
    EXPECT_DOUBLE_EQ(durations.back(), 0.2);
    EXPECT_NEAR(durations[2], std::sqrt(0.02 * 0.2), 1e-15);
    // Steps longer than the longest box: that one alone.
    EXPECT_EQ(DefaultBoxDurations(std::vector<double>{0, 1, 2}, 2), std::vector<double>{0.2});
}

TEST(BoxDefaults, TheAutomaticGridRunsFromTwiceTheLongestDurationToHalfTheSpan) {
    const std::vector<double> t = {0, 10, 20};
    const std::vector<double> durations = {0.1, 0.5};
    const TTrialGrid grid = BoxAutoGrid(t, durations);
    // Frequencies from 1 down in steps of 0.1 / 400, 1 + round(0.9 / 0.00025) of them.
    ASSERT_EQ(grid.Periods.size(), 3601U);
    EXPECT_DOUBLE_EQ(grid.Periods.back(), 1.0);
    EXPECT_NEAR(grid.Periods.front(), 10.0, 1e-9);
}

} // namespace
} // namespace zeltrovan

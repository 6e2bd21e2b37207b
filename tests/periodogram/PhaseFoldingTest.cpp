#include "LightCurves.h"
#include "periodogram/ConditionalEntropy.h"
#include "periodogram/FDistribution.h"
#include "periodogram/PhaseDispersion.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace zeltrovan {
namespace {

double LowestAt(const TTrialGrid& grid, const std::vector<double>& statistic) {
    return grid.Periods[static_cast<std::size_t>(std::min_element(statistic.begin(), statistic.end()) -
                                                 statistic.begin())];
}

TEST(PhaseFolding, AnEclipsingBinaryWithUnequalEclipsesGivesTheFullPeriod) {
    // P = 2.6996 d, eclipses of 1 % and 0.6 % half a period apart, 0.2 d long: bins narrower
    // than an eclipse tell the two apart, so half the period folds them into one bin in vain.
    // In the default ten bins an eclipse, 7 % of the period, shares its bins with the light
    // about it, and at half the period, where it is twice as wide in phase, theta and the
    // entropy are lower by their definitions themselves (0.41 against 0.56, 0.86 against 0.94).
    const double period = 2.6996;
    const testing::TLightCurve curve = testing::LightCurve(
        21, 27, 30, {{period, 0.8, 0.2, 0.01}, {period, 0.8 + period / 2, 0.2, 0.006}}, 1e-3);
    const TTrialGrid grid = EvenFrequencyPeriods(1, 4, 6000);
    const std::vector<double> theta = PhaseDispersion(curve.T, curve.Y, grid, {50, 2}, 4);
    EXPECT_NEAR(LowestAt(grid, theta), period, 2e-3);
    EXPECT_LT(*std::min_element(theta.begin(), theta.end()), 0.5);
    const std::vector<double> entropy = ConditionalEntropy(curve.T, curve.Y, grid, {50, 5}, 4);
    EXPECT_NEAR(LowestAt(grid, entropy), period, 2e-3);
}

TEST(PhaseFolding, TheStatisticsDoNotDependOnTheThreads) {
    testing::TDraws draws(22);
    const std::vector<double> t = testing::ExponentialTimes(draws, 700, 0.05);
    std::vector<double> y(t.size());
    for (double& value : y) {
        value = draws.Normal();
    }
    const TTrialGrid grid = EvenFrequencyPeriods(0.5, 5, 997);
    EXPECT_EQ(PhaseDispersion(t, y, grid, {}, 1), PhaseDispersion(t, y, grid, {}, 7));
    EXPECT_EQ(ConditionalEntropy(t, y, grid, {}, 1), ConditionalEntropy(t, y, grid, {}, 7));
}

TEST(PhaseFolding, BinsSummedAsRunsInTimeHoldWhatEachPointBinnedHolds) {
    // Even steps of 0.005 over 30 days: at whole periods points fall on the bins' edges, where
    // rounding decides. Times out of order (the first still the earliest) are binned point by
    // point; in order, as runs of neighbours in time.
    testing::TDraws draws(25);
    std::vector<double> t(6000), y(t.size());
    for (std::size_t j = 0; j < t.size(); ++j) {
        t[j] = 0.005 * static_cast<double>(j);
        y[j] = std::sin(t[j] / 0.7) + draws.Normal();
    }
    std::vector<std::size_t> order(t.size());
    for (std::size_t j = 0; j < order.size(); ++j) {
        order[j] = j == 0 ? 0 : 1 + (j * 3571) % (t.size() - 1);
    }
    std::vector<double> shuffledT, shuffledY;
    for (const std::size_t j : order) {
        shuffledT.push_back(t[j]);
        shuffledY.push_back(y[j]);
    }
    const TTrialGrid grid = ListedPeriods({5.0, 4.0, 3.3, 2.5, 2.0, 1.7, 1.0});
    for (const TPhaseDispersionOptions options :
         {TPhaseDispersionOptions{10, 2}, TPhaseDispersionOptions{8, 1}}) {
        const std::vector<double> runs = PhaseDispersion(t, y, grid, options, 1);
        const std::vector<double> points = PhaseDispersion(shuffledT, shuffledY, grid, options, 1);
        for (std::size_t k = 0; k < grid.Periods.size(); ++k) {
            EXPECT_NEAR(runs[k], points[k], 1e-13) << grid.Periods[k];
        }
    }
    EXPECT_EQ(ConditionalEntropy(t, y, grid, {}, 1), ConditionalEntropy(shuffledT, shuffledY, grid, {}, 1));
}

TEST(PhaseFolding, EqualValuesAndTooFewPointsAreNoSignal) {
    const std::vector<double> t = {0, 0.3, 1.1, 2.0, 2.2};
    const std::vector<double> flat(t.size(), 2.5);
    const TTrialGrid grid = ListedPeriods({0.7, 1.3});
    // No dispersion to compare with, no spread of values to lose entropy on.
    EXPECT_EQ(PhaseDispersion(t, flat, grid, {}, 1), (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(ConditionalEntropy(t, flat, grid, {}, 1), (std::vector<double>{0.0, 0.0}));
    // Five points in a thousand bins: none holds two.
    const std::vector<double> y = {1, 2, 3, 4, 5};
    EXPECT_EQ(PhaseDispersion(t, y, grid, {1000, 1}, 1), (std::vector<double>{1.0, 1.0}));
}

TEST(PhaseFolding, TheFDistributionAndTheIncompleteBetaMatchScipy) {
    struct TCase {
        double X, A, B, Expected;
    };
    // scipy.stats.f.cdf(x, d1, d2) and scipy.special.betainc(a, b, z).
    const TCase fCases[] = {
        {0.5, 10, 20, 0.12983962583040012},      {0.8, 1278, 1295, 3.2247465425809063e-05},
        {0.95, 1278, 1295, 0.17892615454927865}, {1.0, 3, 3, 0.50000000000000011},
        {2.5, 2, 50, 0.90770400182293587},       {0.01, 18, 99, 1.9323066975802124e-15},
        {0.9, 97, 99, 0.30179286481188133},
    };
    for (const TCase& c : fCases) {
        EXPECT_NEAR(FDistributionCdf(c.X, c.A, c.B), c.Expected, 1e-12 * c.Expected) << c.X << " " << c.A;
    }
    const TCase betaCases[] = {
        {0.3, 0.5, 0.5, 0.36901011956554541},
        {0.9, 2, 3, 0.99629999999999996},
        {0.001, 5, 0.7, 4.6573371920986932e-16},
    };
    for (const TCase& c : betaCases) {
        EXPECT_NEAR(RegularizedIncompleteBeta(c.X, c.A, c.B), c.Expected, 1e-12 * c.Expected) << c.X;
    }
    EXPECT_EQ(FDistributionCdf(0, 3, 4), 0);
    EXPECT_EQ(RegularizedIncompleteBeta(1, 3, 4), 1);
}

TEST(PhaseFolding, ThetaOfARealPeriodIsSignificantAndOfNoiseIsNot) {
    const double period = 2.6996;
    const testing::TLightCurve binary = testing::LightCurve(
        23, 27, 30, {{period, 0.8, 0.2, 0.01}, {period, 0.8 + period / 2, 0.2, 0.006}}, 1e-3);
    EXPECT_LT(PhaseDispersionSignificance(binary.T, binary.Y, period, {50, 2}), 1e-10);
    const testing::TLightCurve noise = testing::LightCurve(24, 27, 30, {}, 1e-3);
    const double chance = PhaseDispersionSignificance(noise.T, noise.Y, period, {10, 2});
    EXPECT_GT(chance, 1e-3);
    EXPECT_LT(chance, 1);
}

} // namespace
} // namespace zeltrovan

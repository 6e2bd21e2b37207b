#include "periodogram/RedNoise.h"

#include "Simulated.h"
#include "periodogram/AutoGrid.h"
#include "periodogram/Bootstrap.h"
#include "periodogram/Parts.h"
#include "periodogram/Prewhitening.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zeltrovan {
namespace {

using testing::TDraws;

// AR(1) noise of unit variance and correlation time tau on the times: each value keeps
// exp(-gap / tau) of the last; white where tau is 0.
std::vector<double> RedNoise(TDraws& draws, const std::vector<double>& t, double tau) {
    std::vector<double> y(t.size());
    for (std::size_t j = 0; j < t.size(); ++j) {
        const double keep = j == 0 || tau == 0 ? 0 : std::exp(-(t[j] - t[j - 1]) / tau);
        y[j] = (j == 0 ? 0 : keep * y[j - 1]) + std::sqrt(1 - keep * keep) * draws.Normal();
    }
    return y;
}

// Alternating signs make runs of one, white noise runs of two and a beta of one, a random walk
// long runs and a beta far above one; a point's weight scales it but keeps its sign.
TEST(NoiseColour, TellsWhiteFromRed) {
    TDraws draws(3);
    std::vector<double> alternating(400);
    std::vector<double> white(4000);
    std::vector<double> walk(400);
    for (std::size_t j = 0; j < white.size(); ++j) {
        white[j] = draws.Normal();
    }
    for (std::size_t j = 0; j < walk.size(); ++j) {
        alternating[j] = j % 2 == 0 ? 1 : -1;
        walk[j] = (j == 0 ? 0 : walk[j - 1]) + draws.Normal();
    }
    EXPECT_DOUBLE_EQ(NoiseColour(alternating, {}, 400).Runs, 1);
    const TNoiseColour whiteColour = NoiseColour(white, {}, 4000);
    EXPECT_NEAR(whiteColour.Runs, 2, 0.1);
    EXPECT_NEAR(whiteColour.Beta, 1, 0.15);
    EXPECT_FALSE(IsRed(whiteColour, white.size()));
    EXPECT_DOUBLE_EQ(ErrorFactor(whiteColour),
                     std::max({1.0, std::sqrt(whiteColour.Runs / 2), whiteColour.Beta}));
    const TNoiseColour walkColour = NoiseColour(walk, {}, 400);
    EXPECT_GT(walkColour.Runs, 5);
    EXPECT_GT(walkColour.Beta, 2);
    EXPECT_TRUE(IsRed(walkColour, walk.size()));
    EXPECT_GE(AutoBlock(walkColour, walk.size()), 13U);
    EXPECT_LE(AutoBlock(walkColour, walk.size()), 200U);
    const std::vector<double> weights(walk.size(), 9.0);
    EXPECT_DOUBLE_EQ(NoiseColour(walk, weights, 400).Runs, walkColour.Runs);
    EXPECT_NEAR(NoiseColour(walk, weights, 400).Beta, walkColour.Beta, 1e-9);
}

struct TRedCase {
    double Tau;
    double LeastRed; // share of series flagged red-noise
};

// AR(1) noise without a signal, 300 points with exponential gaps over a span of about 300:
// Baluev's fap calls most of these series significant, but the residuals' colour flags them,
// so at most 2 % are counted significant at every correlation time, and nearly all are
// flagged once the correlation spans several points.
TEST(RedNoise, NoSignalInCorrelatedNoiseIsFlaggedNotSignificant) {
    const std::size_t series = 200;
    const TRedCase cases[] = {{1, 0}, {5, 0.9}, {20, 0.9}};
    const TLombScargleMethod method;
    for (const TRedCase& c : cases) {
        SCOPED_TRACE(c.Tau);
        std::atomic<std::size_t> red{0};
        std::atomic<std::size_t> significant{0};
        std::atomic<std::size_t> lowFap{0};
        ForEachIndex(series, 0, [&](std::size_t s) {
            TDraws draws(50000 + s);
            const std::vector<double> t = testing::ExponentialTimes(draws, 300, 1);
            const std::vector<double> y = RedNoise(draws, t, c.Tau);
            const TPrewhitening found =
                TPeriodogram(method, t, y, {}, AutoFrequencyGrid(t, {}), 1).Prewhiten({});
            const TFoundComponent& best = found.Components[0];
            red += best.Flags.Has(TComponentFlag::RedNoise) ? 1 : 0;
            significant += Significant(best) ? 1 : 0;
            lowFap += best.Fap && *best.Fap < 0.01 ? 1 : 0;
        });
        const auto share = [&](std::size_t count) {
            return static_cast<double>(count) / static_cast<double>(series);
        };
        std::printf("tau %g: red-noise %.3f, significant %.3f, Baluev fap < 0.01 %.3f of %zu\n", c.Tau,
                    share(red), share(significant), share(lowFap), series);
        EXPECT_GE(share(red), c.LeastRed);
        EXPECT_LE(share(significant), 0.02);
    }
}

struct TCoverageCase {
    double Tau;
    double Period;
};

// Under AR(1) noise the least-squares errors are too small by the noise's spectrum at the
// sine's frequency over white noise's: corrected by the residuals' local spectrum, one-sigma
// intervals of the frequency and of the amplitude cover the truth in 55 % to 80 % of 300
// injected sines (3,000 in the long run), whether the period is short or long against the
// correlation time (where the runs and beta, which see the correlation at lag zero, made the
// frequency's 84 % and 42 %), and white noise keeps its coverage.
TEST(RedNoise, CorrectedErrorsCoverTheTruth) {
    const std::size_t series = testing::SimulationCount(300, 3000);
    const TCoverageCase cases[] = {{0, 7.3}, {1, 7.3}, {5, 7.3}, {5, 30}, {20, 30}, {20, 90}};
    const TLombScargleMethod method;
    for (const TCoverageCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Tau) + " " + std::to_string(c.Period));
        std::atomic<std::size_t> covered{0};
        std::atomic<std::size_t> coveredWhite{0};
        std::atomic<std::size_t> amplitudeCovered{0};
        ForEachIndex(series, 0, [&](std::size_t s) {
            TDraws draws(60000 + s);
            const std::vector<double> t = testing::ExponentialTimes(draws, 300, 1);
            std::vector<double> y = RedNoise(draws, t, c.Tau);
            for (std::size_t j = 0; j < t.size(); ++j) {
                y[j] += 1.5 * std::sin(2 * std::numbers::pi * t[j] / c.Period + 0.5);
            }
            const TPrewhitening found =
                TPeriodogram(method, t, y, {}, AutoFrequencyGrid(t, {}), 1).Prewhiten({});
            const TFoundComponent& component = found.Components[0];
            const double miss = std::fabs(component.Fit.Frequency - 1 / c.Period);
            covered += miss <= component.Error.Frequency ? 1 : 0;
            coveredWhite += miss <= component.ErrorWhite.Frequency ? 1 : 0;
            amplitudeCovered += std::fabs(component.Fit.Amplitude - 1.5) <= component.Error.Amplitude ? 1 : 0;
        });
        const double share = static_cast<double>(covered) / static_cast<double>(series);
        const double shareWhite = static_cast<double>(coveredWhite) / static_cast<double>(series);
        const double amplitudeShare = static_cast<double>(amplitudeCovered) / static_cast<double>(series);
        std::printf("tau %g, period %g: frequency within one corrected error %.3f, white error %.3f; "
                    "amplitude %.3f\n",
                    c.Tau, c.Period, share, shareWhite, amplitudeShare);
        EXPECT_GE(share, 0.55);
        EXPECT_LE(share, 0.80);
        EXPECT_GE(amplitudeShare, 0.55);
        EXPECT_LE(amplitudeShare, 0.80);
    }
}

// Six sines under nightly zero points and AR(1) noise within the nights, 10 seeds: with one
// zero point per night and the block bootstrap judging each later peak, prewhitening finds at
// least 50 of the 60 sines and at most 10 spurious components in all.
TEST(RedNoise, PrewhiteningWithNightsAndRedNoiseFindsTheSines) {
    const double frequencies[] = {3.17, 4.91, 6.38, 8.02, 11.45, 13.7};
    const double amplitudes[] = {1.2, 0.9, 0.7, 0.6, 0.5, 0.4};
    const TLombScargleMethod method;
    std::atomic<std::size_t> found{0};
    std::atomic<std::size_t> spurious{0};
    ForEachIndex(10, 0, [&](std::size_t seed) {
        TDraws draws(80000 + seed);
        std::vector<double> t;
        for (int night = 0; night < 40; ++night) {
            for (int k = 0; k < 20; ++k) {
                t.push_back(night + 0.3 * k / 20.0 + draws.Uniform(0, 0.004));
            }
        }
        std::vector<double> y = RedNoise(draws, t, 0.03);
        double zero = 0;
        for (std::size_t j = 0; j < t.size(); ++j) {
            zero = j == 0 || t[j] - t[j - 1] > 0.5 ? draws.Normal() : zero;
            y[j] = zero + 0.3 * y[j];
            for (std::size_t s = 0; s < 6; ++s) {
                y[j] += amplitudes[s] *
                        std::sin(2 * std::numbers::pi * frequencies[s] * t[j] + static_cast<double>(s));
            }
        }
        const TTrialGrid grid = EvenFrequencyGrid(0.5, 0.005, 4000);
        TPrewhiteningOptions options;
        options.Components = 12;
        options.Baseline.SegmentGap = 0.5;
        options.Bootstrap = {100, seed, 1};
        options.AutoBlock = true;
        const TPrewhitening result = TPeriodogram(method, t, y, {}, grid, 1).Prewhiten(options);
        bool matched[6] = {};
        for (const TFoundComponent& c : result.Components) {
            bool real = false;
            for (std::size_t s = 0; s < 6 && !real; ++s) {
                if (!matched[s] && std::fabs(c.Fit.Frequency - frequencies[s]) < 0.0125) {
                    matched[s] = real = true;
                }
            }
            (real ? found : spurious) += 1;
        }
    });
    std::printf("six sines, nights and red noise, 10 seeds: %zu of 60 found, %zu spurious\n", found.load(),
                spurious.load());
    EXPECT_GE(found, 50U);
    EXPECT_LE(spurious, 10U);
}

} // namespace
} // namespace zeltrovan

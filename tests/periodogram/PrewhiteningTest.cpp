#include "periodogram/Prewhitening.h"

#include "Simulated.h"
#include "periodogram/AutoGrid.h"
#include "periodogram/Parts.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>
#include <string>

namespace zeltrovan {
namespace {

using testing::TDraws;

const TLombScargleMethod LombScargle;
const TDerivativeMethod Derivative;

// Two sines, A = 1 at P = 1 and A = 0.3 at P = 1.37, with exponential gaps and noise of 0.3:
// prewhitening finds both, each within three of its errors, ranked by strength, and the third
// peak asked for is noise.
TEST(Prewhitening, FindsBothComponents) {
    TDraws draws(31);
    const std::vector<double> t = testing::ExponentialTimes(draws, 400, 0.1);
    const std::vector<double> y = testing::Observed(draws, t, {{1, 1, 0.3}, {1.37, 0.3, 2.1}}, 0.3);
    const TTrialGrid grid = AutoFrequencyGrid(t, {});
    TPrewhiteningOptions options;
    options.Components = 3;
    const TPrewhitening found = TPeriodogram(LombScargle, t, y, {}, grid, 1).Prewhiten(options);
    ASSERT_TRUE(found.Converged);
    ASSERT_EQ(found.Components.size(), 2U);
    EXPECT_EQ(found.Stop, TPrewhiteningStop::NoiseByFap);
    const testing::TInjected truth[] = {{1, 1, 0.3}, {1.37, 0.3, 2.1}};
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const TFoundComponent& c = found.Components[k];
        const double period = 1 / c.Fit.Frequency;
        const double periodError = c.Error.Frequency / (c.Fit.Frequency * c.Fit.Frequency);
        EXPECT_GT(periodError, 0);
        EXPECT_LE(std::fabs(period - truth[k].Period), 3 * periodError);
        EXPECT_LE(std::fabs(c.Fit.Amplitude - truth[k].Amplitude), 3 * c.Error.Amplitude);
        EXPECT_LE(std::fabs(c.Fit.Phase - truth[k].Phase), 3 * c.Error.Phase);
        EXPECT_LT(*c.Fap, 1e-6);
        EXPECT_GE(*c.Snr, 4);
        EXPECT_TRUE(Significant(c));
    }
}

// The program's own estimator serves prewhitening, S/N and the bootstrap as well: on a sine
// of period 1, densely and nearly evenly sampled as it needs, it finds the component, refits
// it to the values, and stops at the next peak by its S/N, since it has no power for a
// false-alarm probability.
TEST(Prewhitening, WorksWithTheDerivativeMethod) {
    TDraws draws(32);
    std::vector<double> t(1500);
    for (std::size_t j = 0; j < t.size(); ++j) {
        t[j] = 0.01 * static_cast<double>(j) + draws.Uniform(0, 0.002);
    }
    const std::vector<double> y = testing::Observed(draws, t, {{1, 1, 0.3}}, 0.01);
    const TTrialGrid grid = EvenFrequencyGrid(0.5, 0.01, 151);
    TPrewhiteningOptions options;
    options.Components = 3;
    options.Bootstrap.Resamples = 20;
    const TPrewhitening found = TPeriodogram(Derivative, t, y, {}, grid, 1).Prewhiten(options);
    ASSERT_TRUE(found.Converged);
    ASSERT_GE(found.Components.size(), 1U);
    EXPECT_EQ(found.Stop, TPrewhiteningStop::NoiseBySnr);
    const TFoundComponent& c = found.Components[0];
    EXPECT_NEAR(c.GridFrequency, 1, 0.02);
    EXPECT_NEAR(c.Fit.Frequency, 1, 3 * c.Error.Frequency);
    EXPECT_NEAR(c.Fit.Amplitude, 1, 3 * c.Error.Amplitude);
    EXPECT_FALSE(c.Power.has_value());
    EXPECT_FALSE(c.Fap.has_value());
    EXPECT_EQ(*c.FapBootstrap, 0);
    EXPECT_GE(c.Snr, 4);
}

// A later component's bootstrap permutes the residuals it was found in: on the derivative
// method, whose score is an amplitude, a strong second sine beside a stronger first is
// significant, where permuting the values as read would lend every permutation the first
// sine's variance.
TEST(Prewhitening, LaterComponentsBootstrapTheirResiduals) {
    TDraws draws(35);
    std::vector<double> t(1500);
    for (std::size_t j = 0; j < t.size(); ++j) {
        t[j] = 0.01 * static_cast<double>(j) + draws.Uniform(0, 0.002);
    }
    const std::vector<double> y = testing::Observed(draws, t, {{1, 1, 0.3}, {0.625, 0.3, 1.2}}, 0.05);
    TPrewhiteningOptions options;
    options.Components = 2;
    options.Bootstrap.Resamples = 40;
    const TTrialGrid grid = EvenFrequencyGrid(0.5, 0.01, 151);
    const TPrewhitening found = TPeriodogram(Derivative, t, y, {}, grid, 1).Prewhiten(options);
    ASSERT_EQ(found.Components.size(), 2U);
    EXPECT_NEAR(found.Components[1].Fit.Frequency, 1.6, 3 * found.Components[1].Error.Frequency);
    EXPECT_GE(found.Components[1].Snr, 10);
    for (const TFoundComponent& c : found.Components) {
        EXPECT_LE(*c.FapBootstrap, 0.05);
    }
}

// A strong sine and a weak second one whose peak in the residuals has fap 0.05, or 0.0018:
// asked for two components, prewhitening takes the second only below the limit of 0.01. Each
// is first taken with no limit, to show where its peak lies.
TEST(Prewhitening, TakesALaterPeakOnlyBelowTheFalseAlarmLimit) {
    struct TCase {
        double SecondAmplitude;
        double FapLow, FapHigh;
        std::size_t Found;
    };
    const TCase cases[] = {{0.3, 0.03, 0.08, 1}, {0.36, 0.001, 0.006, 2}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.SecondAmplitude);
        TDraws draws(34);
        const std::vector<double> t = testing::ExponentialTimes(draws, 300, 0.1);
        const std::vector<double> y =
            testing::Observed(draws, t, {{1, 1, 0.3}, {1.37, c.SecondAmplitude, 2.1}}, 1);
        const TTrialGrid grid = AutoFrequencyGrid(t, {});
        TPrewhiteningOptions options;
        options.Components = 2;
        options.FapLimit = 1;
        const TPeriodogram periodogram(LombScargle, t, y, {}, grid, 1);
        const TPrewhitening unlimited = periodogram.Prewhiten(options);
        ASSERT_EQ(unlimited.Components.size(), 2U);
        EXPECT_GE(*unlimited.Components[1].Fap, c.FapLow);
        EXPECT_LE(*unlimited.Components[1].Fap, c.FapHigh);
        options.FapLimit = TPrewhiteningOptions().FapLimit;
        const TPrewhitening found = periodogram.Prewhiten(options);
        EXPECT_EQ(found.Components.size(), c.Found);
        EXPECT_EQ(found.Stop, c.Found == 2 ? TPrewhiteningStop::AllFound : TPrewhiteningStop::NoiseByFap);
    }
}

// Pure noise: the first component is still reported (a single peak is always asked for), with
// the false-alarm probability that calls it noise, and the second is not taken.
TEST(Prewhitening, StopsAtNoise) {
    TDraws draws(33);
    const std::vector<double> t = testing::ExponentialTimes(draws, 300, 1);
    const std::vector<double> y = testing::Observed(draws, t, {}, 1);
    TPrewhiteningOptions options;
    options.Components = 4;
    const TPrewhitening found =
        TPeriodogram(LombScargle, t, y, {}, AutoFrequencyGrid(t, {}), 1).Prewhiten(options);
    ASSERT_EQ(found.Components.size(), 1U);
    EXPECT_EQ(found.Stop, TPrewhiteningStop::NoiseByFap);
    EXPECT_GT(*found.Components[0].Fap, 0.01);
}

struct TFlagCase {
    const char* What;
    std::vector<double> Times;
    std::vector<double> Values;
    std::optional<TTrialGrid> Grid; // the automatic one when empty
    bool Derivative;
    std::string Flags;
    bool Significant;
};

std::vector<double> EvenTimes(std::size_t count, double step) {
    std::vector<double> t(count);
    for (std::size_t j = 0; j < count; ++j) {
        t[j] = static_cast<double>(j) * step;
    }
    return t;
}

// Each flag where the data call for it, and a strong sine with none or only even-cadence,
// which leaves the fap standing.
TEST(Prewhitening, FlagsWhatTheFapCannotVouchFor) {
    TDraws draws(8);
    const std::vector<double> uneven = testing::ExponentialTimes(draws, 300, 0.1);
    const std::vector<double> sine = testing::Observed(draws, uneven, {{1, 1, 0.3}}, 0.3);
    const std::vector<double> even = EvenTimes(300, 0.1);
    const std::vector<double> evenSine = testing::Observed(draws, even, {{1, 1, 0.3}}, 0.3);
    std::vector<double> trend(uneven.size());
    for (std::size_t j = 0; j < trend.size(); ++j) {
        trend[j] = 0.1 * uneven[j] + 0.1 * draws.Normal();
    }
    const double span = uneven.back() - uneven.front();
    const std::vector<double> sixTimes = EvenTimes(6, 0.7);
    const std::vector<TFlagCase> cases = {
        {"a strong sine", uneven, sine, std::nullopt, false, "", true},
        {"on an even cadence", even, evenSine, std::nullopt, false, "even-cadence", true},
        {"a trend on periods to three spans", uneven, trend, EvenFrequencyPeriods(0.5, 3 * span, 2000), false,
         "beyond-span,edge-of-grid", false},
        {"six points", sixTimes, testing::Observed(draws, sixTimes, {{1.9, 1, 0}}, 0.1), std::nullopt, false,
         "even-cadence,few-points", false},
        // Its best is off the sine, which stays in the residuals and colours them.
        {"the derivative method on gaps and a wide grid", uneven, sine, EvenFrequencyPeriods(0.5, 2, 500),
         true, "red-noise,uneven-derivative", false},
    };
    for (const TFlagCase& c : cases) {
        SCOPED_TRACE(c.What);
        const TTrialGrid grid = c.Grid ? *c.Grid : AutoFrequencyGrid(c.Times, {});
        const TPeriodogram periodogram = c.Derivative
                                             ? TPeriodogram(Derivative, c.Times, c.Values, {}, grid, 1)
                                             : TPeriodogram(LombScargle, c.Times, c.Values, {}, grid, 1);
        const TPrewhitening found = periodogram.Prewhiten({});
        ASSERT_EQ(found.Components.size(), 1U);
        const TFoundComponent& component = found.Components[0];
        EXPECT_EQ(component.Flags.Words(), c.Flags);
        EXPECT_EQ(Significant(component), c.Significant);
        const bool few = component.Flags.Has(TComponentFlag::FewPoints);
        EXPECT_EQ(component.Snr.has_value(), !few);
        EXPECT_EQ(component.SnrMedian.has_value(), !few);
        EXPECT_EQ(component.Fap.has_value(), !few && !c.Derivative);
        if (component.Power) {
            EXPECT_LE(*component.Power, 1.0);
        }
    }
}

// A fit without freedom does not settle: its component is kept at its grid values and
// prewhitening goes on to the count asked for, the settled component before it refitted.
TEST(Prewhitening, GoesOnPastAnUnsettledFit) {
    TDraws draws(12);
    const std::vector<double> t = testing::ExponentialTimes(draws, 7, 0.4);
    const std::vector<double> y = testing::Observed(draws, t, {{1.1, 1, 0.2}, {0.45, 0.6, 1}}, 0.05);
    TPrewhiteningOptions options;
    options.Components = 3;
    options.FapLimit = 1.1;
    const TPrewhitening found =
        TPeriodogram(LombScargle, t, y, {}, AutoFrequencyGrid(t, {}), 1).Prewhiten(options);
    ASSERT_EQ(found.Components.size(), 3U);
    EXPECT_EQ(found.Stop, TPrewhiteningStop::AllFound);
    EXPECT_FALSE(found.Converged);
    // 4 parameters on 7 points settle; 7 on 7 do not.
    EXPECT_FALSE(found.Components[0].Flags.Has(TComponentFlag::NotConverged));
    EXPECT_GT(found.Components[0].Error.Amplitude, 0);
    for (std::size_t k = 1; k < 3; ++k) {
        SCOPED_TRACE(k);
        const TFoundComponent& frozen = found.Components[k];
        EXPECT_TRUE(frozen.Flags.Has(TComponentFlag::NotConverged));
        EXPECT_EQ(frozen.Fit.Frequency, frozen.GridFrequency);
        EXPECT_GT(frozen.Fit.Amplitude, 0);
        EXPECT_EQ(frozen.Error.Amplitude, 0);
    }
}

// A peak's S/N is a property of the data, not of the grid: the same sine among noise on 5,000
// and on 2,000,000 frequencies over the same range has S/N within 10 %, over the band's mean
// and over its median alike; the median of noise amplitudes, a Rayleigh variable's, is
// sqrt(4 ln 2 / pi) = 0.94 of their mean.
TEST(Prewhitening, SignalToNoiseDoesNotDependOnTheGridDensity) {
    TDraws draws(44);
    const std::vector<double> t = testing::ExponentialTimes(draws, 500, 0.2);
    const std::vector<double> y = testing::Observed(draws, t, {{1.3, 0.5, 0.7}}, 1);
    std::vector<double> snr;
    std::vector<double> snrMedian;
    for (const std::uint32_t count : {5'000U, 2'000'000U}) {
        const TPrewhitening found =
            TPeriodogram(LombScargle, t, y, {}, EvenFrequencyPeriods(0.4, 100, count), 2).Prewhiten({});
        ASSERT_EQ(found.Components.size(), 1U);
        EXPECT_NEAR(found.Components[0].Fit.Frequency, 1 / 1.3, 3 * found.Components[0].Error.Frequency);
        snr.push_back(*found.Components[0].Snr);
        snrMedian.push_back(*found.Components[0].SnrMedian);
    }
    RecordProperty("snr_5000", std::to_string(snr[0]));
    RecordProperty("snr_2000000", std::to_string(snr[1]));
    std::printf("S/N on 5,000 and 2,000,000 frequencies: %.3f and %.3f, over the median %.3f and %.3f\n",
                snr[0], snr[1], snrMedian[0], snrMedian[1]);
    EXPECT_GT(snr[0], 4);
    EXPECT_NEAR(snr[1] / snr[0], 1, 0.1);
    EXPECT_NEAR(snrMedian[1] / snrMedian[0], 1, 0.1);
    EXPECT_NEAR(snrMedian[0] / snr[0], 1 / std::sqrt(4 * std::numbers::ln2 / std::numbers::pi), 0.15);
}

// On Julian dates the phase at 0 is lost in the frequency's error; at the weighted mean time
// it is known to the white-noise rule's sqrt(2 / N) sigma / a, and both name the same sine.
TEST(Prewhitening, GivesThePhaseAtTheEpoch) {
    TDraws draws(52);
    const std::vector<double> t = testing::ExponentialTimes(draws, 400, 0.25, 2'450'000);
    const std::vector<double> y = testing::Observed(draws, t, {{1.7, 1, 0.3}}, 0.2);
    TPrewhiteningOptions atZero;
    TPrewhiteningOptions atMean;
    atMean.EpochAtMean = true;
    const TTrialGrid grid = AutoFrequencyGrid(t, {});
    const TPeriodogram periodogram(LombScargle, t, y, {}, grid, 1);
    const TPrewhitening zero = periodogram.Prewhiten(atZero);
    const TPrewhitening mean = periodogram.Prewhiten(atMean);
    EXPECT_EQ(zero.Epoch, 0);
    double sum = 0;
    for (const double time : t) {
        sum += time;
    }
    EXPECT_NEAR(mean.Epoch, sum / static_cast<double>(t.size()), 1e-6);
    const TFoundComponent& a = zero.Components[0];
    const TFoundComponent& b = mean.Components[0];
    EXPECT_GT(a.ErrorWhite.Phase, 20);
    EXPECT_NEAR(b.ErrorWhite.Phase, std::sqrt(2.0 / 400) * 0.2, 0.005);
    EXPECT_NEAR(b.Fit.Frequency, a.Fit.Frequency, 0.01 * a.ErrorWhite.Frequency);
    // The mean's phase, moved back by whole cycles from 0, is the phase at 0.
    const long double cycles = static_cast<long double>(a.Fit.Frequency) * mean.Epoch;
    const long double back =
        a.Fit.Phase + 2 * std::numbers::pi_v<long double> * (cycles - std::floor(cycles));
    EXPECT_NEAR(std::remainder(static_cast<double>(back) - b.Fit.Phase, 2 * std::numbers::pi), 0,
                0.01 * b.ErrorWhite.Phase);
}

// A trend and a yearly cycle over 40 years of monthly readings: without a baseline the
// automatic grid either finds the year or flags the trend's peak and does not count it; with
// a polynomial of degree 2 fitted alongside, the year is found and the trend takes no period.
TEST(Prewhitening, ADetrendedCycleIsFoundAndATrendNotCounted) {
    TDraws draws(61);
    std::vector<double> t;
    std::vector<double> y;
    for (int month = 0; month < 480; ++month) {
        const double year = month / 12.0 + draws.Uniform(0, 0.0005);
        t.push_back(year);
        y.push_back(1.5 * year + 0.012 * year * year + 3 * std::sin(2 * std::numbers::pi * year) +
                    0.3 * draws.Normal());
    }
    const TTrialGrid grid = AutoFrequencyGrid(t, {});
    const TPeriodogram periodogram(LombScargle, t, y, {}, grid, 1);
    const TFoundComponent plain = periodogram.Prewhiten({}).Components[0];
    const bool year = std::fabs(1 / plain.Fit.Frequency - 1) <= 0.01;
    std::printf("without a baseline: period %.6g, flags '%s', significant %d\n", 1 / plain.Fit.Frequency,
                plain.Flags.Words().c_str(), Significant(plain) ? 1 : 0);
    EXPECT_TRUE(year || ((plain.Flags.Has(TComponentFlag::BeyondSpan) ||
                          plain.Flags.Has(TComponentFlag::EdgeOfGrid)) &&
                         !Significant(plain)))
        << 1 / plain.Fit.Frequency << " " << plain.Flags.Words();
    TPrewhiteningOptions detrended;
    detrended.Baseline.Degree = 2;
    const TFoundComponent cycle = periodogram.Prewhiten(detrended).Components[0];
    EXPECT_NEAR(1 / cycle.Fit.Frequency, 1, 0.01);
    EXPECT_NEAR(cycle.Fit.Amplitude, 3, 3 * cycle.Error.Amplitude);
}

// Nightly zero points drifting by 2 under two sines: each night's own zero point, fitted with
// them, leaves prewhitening both sines and noise after them; without it the offsets make
// spurious components.
TEST(Prewhitening, NightlyZeroPointsAreFittedPerSegment) {
    TDraws draws(62);
    std::vector<double> t;
    std::vector<double> y;
    for (int night = 0; night < 30; ++night) {
        const double zero = 2 * draws.Normal();
        for (int k = 0; k < 25; ++k) {
            const double time = night + 0.3 * k / 25.0 + draws.Uniform(0, 0.005);
            t.push_back(time);
            y.push_back(zero + std::sin(2 * std::numbers::pi * 5.3 * time) +
                        0.5 * std::sin(2 * std::numbers::pi * 7.9 * time + 1) + 0.1 * draws.Normal());
        }
    }
    const TTrialGrid grid = EvenFrequencyGrid(0.5, 0.002, 5000);
    const TPeriodogram periodogram(LombScargle, t, y, {}, grid, 1);
    TPrewhiteningOptions options;
    options.Components = 6;
    const std::size_t withoutSegments = periodogram.Prewhiten(options).Components.size();
    options.Baseline.SegmentGap = 0.5;
    const TPrewhitening found = periodogram.Prewhiten(options);
    ASSERT_EQ(found.Components.size(), 2U);
    EXPECT_EQ(found.Stop, TPrewhiteningStop::NoiseByFap);
    EXPECT_NEAR(found.Components[0].Fit.Frequency, 5.3, 3 * found.Components[0].Error.Frequency);
    EXPECT_NEAR(found.Components[1].Fit.Frequency, 7.9, 3 * found.Components[1].Error.Frequency);
    EXPECT_GT(withoutSegments, 2U);
}

// Evenly sampled sines of periods from 2.5 to 1,000 steps, 200 series of 2,000 points: the
// automatic grid stops at the cadence's Nyquist frequency and at the span, so the period found
// is the true one, not a mirror beyond the Nyquist frequency, and significant in at least 95 %
// of them.
TEST(Prewhitening, EvenCadenceFindsTheTruePeriod) {
    const std::size_t series = 200;
    std::atomic<std::size_t> found{0};
    ForEachIndex(series, 0, [&](std::size_t s) {
        TDraws draws(40000 + s);
        const double period = 2.5 * std::pow(400.0, static_cast<double>(s) / static_cast<double>(series - 1));
        const std::vector<double> t = EvenTimes(2000, 1);
        const std::vector<double> y = testing::Observed(draws, t, {{period, 0.5, draws.Uniform(0, 6)}}, 1);
        const TPrewhitening result =
            TPeriodogram(LombScargle, t, y, {}, AutoFrequencyGrid(t, {}), 1).Prewhiten({});
        const TFoundComponent& c = result.Components[0];
        // Found: the refit's frequency within three of its errors of the truth.
        const bool near = std::fabs(c.Fit.Frequency - 1 / period) <= 3 * c.Error.Frequency;
        found += near && Significant(c) ? 1 : 0;
    });
    const double share = static_cast<double>(found) / static_cast<double>(series);
    std::printf("even cadence: true period found and significant in %.3f of %zu series\n", share, series);
    EXPECT_GE(share, 0.95);
}

} // namespace
} // namespace zeltrovan

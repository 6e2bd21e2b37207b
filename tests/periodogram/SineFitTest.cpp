#include "periodogram/SineFit.h"

#include "Simulated.h"
#include "periodogram/AutoGrid.h"
#include "periodogram/Parts.h"
#include "periodogram/Prewhitening.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>

namespace zeltrovan {
namespace {

using testing::TDraws;

const TLombScargleMethod LombScargle;

// The error bars mean what they say: on 500 seeded sines of random period, phase, amplitude and
// noise, found on the automatic grid and refitted, the true period lies within one error of the
// fitted one in 60-76 % of cases (68 % for a normal error), and likewise the amplitude and the
// phase at t = 0, some units of time before the run's middle.
TEST(SineFit, ErrorsCoverTheTruthAsOften) {
    const std::size_t cases = testing::ReducedRun ? 100 : 500;
    std::atomic<std::size_t> periodCovered{0}, amplitudeCovered{0}, phaseCovered{0}, converged{0};
    ForEachIndex(cases, 0, [&](std::size_t c) {
        TDraws draws(5000 + c);
        // Denser early on, so the times' centroid is not the run's middle, where the fit takes
        // its phase: the phase at 0 then depends on the frequency's covariance with it.
        std::vector<double> t = testing::ExponentialTimes(draws, 200, 0.1);
        for (double& value : t) {
            value = value * value / 20;
        }
        const testing::TInjected truth{draws.Uniform(0.5, 5), draws.Uniform(0.5, 2),
                                       draws.Uniform(0, 2 * std::numbers::pi)};
        const std::vector<double> y = testing::Observed(draws, t, {truth}, draws.Uniform(0.2, 1));
        const TPrewhitening found =
            TPeriodogram(LombScargle, t, y, {}, AutoFrequencyGrid(t, {}), 1).Prewhiten({});
        if (!found.Converged) {
            return;
        }
        ++converged;
        const TSineComponent& fit = found.Components[0].Fit;
        const TSineComponent& error = found.Components[0].Error;
        const double period = 1 / fit.Frequency;
        const double periodError = error.Frequency / (fit.Frequency * fit.Frequency);
        periodCovered += std::fabs(period - truth.Period) <= periodError ? 1 : 0;
        amplitudeCovered += std::fabs(fit.Amplitude - truth.Amplitude) <= error.Amplitude ? 1 : 0;
        const double phaseMiss = std::remainder(fit.Phase - truth.Phase, 2 * std::numbers::pi);
        phaseCovered += std::fabs(phaseMiss) <= error.Phase ? 1 : 0;
    });
    EXPECT_EQ(converged, cases);
    const auto share = [&](std::size_t count) {
        return static_cast<double>(count) / static_cast<double>(cases);
    };
    RecordProperty("period_covered", std::to_string(share(periodCovered)));
    RecordProperty("amplitude_covered", std::to_string(share(amplitudeCovered)));
    RecordProperty("phase_covered", std::to_string(share(phaseCovered)));
    const double low = testing::ReducedRun ? 0.5 : 0.6;
    const double high = testing::ReducedRun ? 0.86 : 0.76;
    EXPECT_GE(share(periodCovered), low);
    EXPECT_LE(share(periodCovered), high);
    EXPECT_GE(share(amplitudeCovered), low);
    EXPECT_LE(share(amplitudeCovered), high);
    EXPECT_GE(share(phaseCovered), low);
    EXPECT_LE(share(phaseCovered), high);
}

// The sums over the points run in parts fixed by the points, so that a fit over several parts
// gives the same bits on any number of threads: two sines, one weighted, 50,000 points.
TEST(SineFit, TheSameBitsOnAnyThreadCount) {
    TDraws draws(77);
    const std::vector<double> t = testing::ExponentialTimes(draws, 50000, 0.01);
    const std::vector<double> y = testing::Observed(draws, t, {{1.7, 1.0, 0.4}, {0.31, 0.3, 2.0}}, 0.5);
    std::vector<double> weights(t.size());
    for (double& w : weights) {
        w = draws.Uniform(0.5, 2);
    }
    const std::vector<TSineComponent> start = {{1 / 1.7 + 1e-5, 0.9, 0.3}, {1 / 0.31 - 1e-5, 0.35, 2.1}};
    const auto bits = [](const TSineFit& fit) {
        std::vector<double> all = {fit.Offset, fit.OffsetError};
        for (const std::vector<TSineComponent>* list : {&fit.Components, &fit.Errors}) {
            for (const TSineComponent& sine : *list) {
                all.insert(all.end(), {sine.Frequency, sine.Amplitude, sine.Phase});
            }
        }
        all.insert(all.end(), fit.Residuals.begin(), fit.Residuals.end());
        return all;
    };
    for (const bool weighted : {false, true}) {
        const std::span<const double> w =
            weighted ? std::span<const double>(weights) : std::span<const double>();
        const TSineFit one = FitSines(t, y, w, start, 1, 1);
        ASSERT_TRUE(one.Converged);
        EXPECT_NEAR(one.Components[0].Frequency, 1 / 1.7, 1e-5);
        for (const unsigned threads : {2u, 3u, 8u}) {
            EXPECT_TRUE(bits(FitSines(t, y, w, start, 1, threads)) == bits(one))
                << threads << " threads" << (weighted ? ", weighted" : "");
        }
    }
}

// On even sampling the errors are Montgomery & O'Donoghue's (1999): sigma_f = sqrt(6) sigma /
// (pi sqrt(N) a T), sigma_a = sqrt(2 / N) sigma, sigma_phi = sigma_a / a for the phase at the
// run's middle, here t = 0. The fit recovers a noiseless sine to rounding.
TEST(SineFit, ErrorsAreMontgomeryAndODonoghues) {
    TDraws draws(11);
    std::vector<double> t(1000);
    for (std::size_t j = 0; j < t.size(); ++j) {
        t[j] = 0.05 * (static_cast<double>(j) - 500);
    }
    const double sigma = 0.4, a = 1.3, T = t.back() - t.front();
    const auto N = static_cast<double>(t.size());
    const std::vector<double> y = testing::Observed(draws, t, {{1 / 0.77, a, 2.0}}, sigma);
    const TSineComponent start[] = {LinearSine(t, y, {}, 0.77)};
    const TSineFit fit = FitSines(t, y, {}, start);
    ASSERT_TRUE(fit.Converged);
    EXPECT_NEAR(fit.Errors[0].Frequency / (std::sqrt(6) * sigma / (std::numbers::pi * std::sqrt(N) * a * T)),
                1, 0.1);
    EXPECT_NEAR(fit.Errors[0].Amplitude / (std::sqrt(2 / N) * sigma), 1, 0.1);
    EXPECT_NEAR(fit.Errors[0].Phase / (std::sqrt(2 / N) * sigma / a), 1, 0.1);
    EXPECT_NEAR(fit.OffsetError / (sigma / std::sqrt(N)), 1, 0.1);

    const std::vector<double> clean = testing::Observed(draws, t, {{1 / 0.77, a, 2.0}}, 0);
    const TSineComponent near[] = {{0.7702, 1.2, 1.9}};
    const TSineFit exact = FitSines(t, clean, {}, near);
    ASSERT_TRUE(exact.Converged);
    EXPECT_NEAR(exact.Components[0].Frequency, 0.77, 1e-12);
    EXPECT_NEAR(exact.Components[0].Amplitude, a, 1e-11);
    EXPECT_NEAR(exact.Components[0].Phase, 2.0, 1e-10);
    EXPECT_NEAR(exact.Offset, 0, 1e-12);
}

// Weights count: a series whose second half has ten times the noise fits with the errors of
// the good half when weighted, and the weights move the fit towards the good half.
TEST(SineFit, WeightsFollowTheErrors) {
    TDraws draws(12);
    const std::vector<double> t = testing::ExponentialTimes(draws, 600, 0.05);
    std::vector<double> y = testing::Observed(draws, t, {{2.0, 1.0, 0.5}}, 0);
    std::vector<double> weights;
    for (std::size_t j = 0; j < t.size(); ++j) {
        const double sigma = j < t.size() / 2 ? 0.1 : 1.0;
        y[j] += sigma * draws.Normal();
        weights.push_back(1 / (sigma * sigma));
    }
    const TSineComponent start[] = {LinearSine(t, y, weights, 0.5)};
    const TSineFit weighted = FitSines(t, y, weights, start);
    const TSineFit plain = FitSines(t, y, {}, start);
    ASSERT_TRUE(weighted.Converged && plain.Converged);
    EXPECT_LT(weighted.Errors[0].Amplitude * 3, plain.Errors[0].Amplitude);
    EXPECT_NEAR(weighted.Components[0].Amplitude, 1, 3 * weighted.Errors[0].Amplitude);
}

// With ten points the residual variance is chi^2 / 6, not chi^2 / 10: the offset and amplitude
// then lie within one error in 64 % of cases (Student's t with 6 degrees of freedom), where
// dividing by the points would give 53 %.
TEST(SineFit, ErrorsCountTheDegreesOfFreedomLeft) {
    constexpr std::size_t cases = 600;
    std::size_t offsetCovered = 0, amplitudeCovered = 0;
    for (std::size_t c = 0; c < cases; ++c) {
        TDraws draws(7000 + c);
        std::vector<double> t(10);
        for (std::size_t j = 0; j < t.size(); ++j) {
            t[j] = 0.37 * static_cast<double>(j) + draws.Uniform(0, 0.1);
        }
        std::vector<double> y = testing::Observed(draws, t, {{1.3, 1, 0.8}}, 0.05);
        for (double& value : y) {
            value += 2;
        }
        const TSineComponent start[] = {{1 / 1.3, 1, 0.8}};
        const TSineFit fit = FitSines(t, y, {}, start);
        ASSERT_TRUE(fit.Converged);
        offsetCovered += std::fabs(fit.Offset - 2) <= fit.OffsetError ? 1 : 0;
        amplitudeCovered += std::fabs(fit.Components[0].Amplitude - 1) <= fit.Errors[0].Amplitude ? 1 : 0;
    }
    const auto share = [&](std::size_t count) {
        return static_cast<double>(count) / static_cast<double>(cases);
    };
    EXPECT_GE(share(offsetCovered), 0.59);
    EXPECT_LE(share(offsetCovered), 0.70);
    EXPECT_GE(share(amplitudeCovered), 0.59);
    EXPECT_LE(share(amplitudeCovered), 0.70);
}

// A fit that cannot settle says so and throws nothing: four points leave no degrees of freedom
// for four parameters.
TEST(SineFit, NoFreedomIsNotConverged) {
    const std::vector<double> t{0, 0.3, 0.7, 1.2};
    const std::vector<double> y{0.1, 0.9, -0.4, 0.2};
    const TSineComponent start[] = {{1.1, 0.5, 0.3}};
    const TSineFit fit = FitSines(t, y, {}, start);
    EXPECT_FALSE(fit.Converged);
    EXPECT_EQ(fit.Errors[0].Frequency, 0);
    ASSERT_EQ(fit.Residuals.size(), 4U);
}

// The peak-to-peak amplitude of a shape as a million samples of a cycle give it (within 1e-10
// of the extremes' values): one sine's twice its amplitude, and shapes of two to five harmonics
// with sharp and flat extremes; a noiseless shape of three harmonics refitted with them comes
// back to rounding, each harmonic at its multiple of the fundamental.
TEST(SineFit, HarmonicShapesAndTheirPeakToPeak) {
    const std::vector<std::vector<TSineComponent>> shapes = {
        {{1, 1.5, 0.3}},
        {{1, 1, 0}, {2, 0.5, 0}},
        {{1, 1, 0}, {2, 0.5, 0}, {3, 0.25, 0}},
        {{1, 0.2, 1.0}, {2, 1.0, 2.0}},
        {{1, 1, 0.1}, {2, 0.5, 0.7}, {3, 0.33, 1.9}, {4, 0.25, 3.0}, {5, 0.2, 4.4}},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.size());
        double lowest = 1e300, highest = -1e300;
        for (int i = 0; i < 1'000'000; ++i) {
            double value = 0;
            for (std::size_t h = 0; h < shape.size(); ++h) {
                value +=
                    shape[h].Amplitude *
                    std::sin(2 * std::numbers::pi * static_cast<double>(h + 1) * i / 1e6 + shape[h].Phase);
            }
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        EXPECT_NEAR(PeakToPeak(shape), highest - lowest, 1e-9);
    }
    EXPECT_DOUBLE_EQ(PeakToPeak(shapes[0]), 3);

    TDraws draws(17);
    const std::vector<double> t = testing::ExponentialTimes(draws, 300, 0.05);
    const std::vector<double> y =
        testing::Observed(draws, t, {{0.7, 1.0, 0.4}, {0.35, 0.5, 1.3}, {0.7 / 3, 0.25, 2.5}}, 0);
    const std::vector<TSineComponent> start = LinearHarmonics(t, y, {}, 1 / 0.7 * 1.0001, 3);
    const TSineFit fit = FitSines(t, y, {}, start, 3);
    ASSERT_TRUE(fit.Converged);
    ASSERT_EQ(fit.Components.size(), 3U);
    const double amplitudes[] = {1.0, 0.5, 0.25};
    const double phases[] = {0.4, 1.3, 2.5};
    for (std::size_t h = 0; h < 3; ++h) {
        SCOPED_TRACE(h);
        EXPECT_NEAR(fit.Components[h].Frequency, static_cast<double>(h + 1) / 0.7, 1e-10);
        EXPECT_NEAR(fit.Components[h].Amplitude, amplitudes[h], 1e-9);
        EXPECT_NEAR(std::remainder(fit.Components[h].Phase - phases[h], 2 * std::numbers::pi), 0, 1e-8);
    }
}

} // namespace
} // namespace zeltrovan

#include "periodogram/HarmonicSums.h"

#include "OraclePower.h"
#include "Simulated.h"
#include "periodogram/AutoGrid.h"
#include "periodogram/Prewhitening.h"
#include "periodogram/Relations.h"
#include "periodogram/ScanMethod.h"
#include "periodogram/Subharmonics.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <stdexcept>

namespace zeltrovan {
namespace {

using testing::TDraws;

// The K-harmonic power as a least-squares fit states it, in extended precision and without the
// normal equations: the weighted columns 1, cos k omega t, sin k omega t orthonormalised by
// Gram–Schmidt twice over, the power the share of the centred values' weighted squares their
// projection keeps. A column whose remainder's weighted mean square is below 1e-10 is left out,
// as the periodogram leaves out a harmonic the samples cannot tell from the others. Conditioned
// is false where a column keeps less than 1e-7 (at periods of ten spans, and at the sampling's
// aliases of them): there which part of it the rounding leaves decides the power, in any
// order of the columns and any origin of the times, and it is not defined to 1e-9.
struct TExactPower {
    long double Power;
    bool Conditioned;
};
TExactPower LeastSquaresPower(const std::vector<double>& t, const std::vector<double>& y,
                              const std::vector<double>& sigma, unsigned terms, long double frequency) {
    const std::size_t n = t.size();
    std::vector<long double> root(n, 1.0L);
    long double mean = 0, total = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const long double w = sigma.empty() ? 1.0L : 1.0L / (static_cast<long double>(sigma[j]) * sigma[j]);
        root[j] = std::sqrt(w);
        mean += w * y[j];
        total += w;
    }
    mean /= total;
    std::vector<long double> centred(n);
    long double squares = 0;
    for (std::size_t j = 0; j < n; ++j) {
        centred[j] = root[j] * (y[j] - mean);
        squares += centred[j] * centred[j];
    }
    const long double omega = 2 * std::numbers::pi_v<long double> * frequency;
    std::vector<std::vector<long double>> basis;
    long double explained = 0;
    bool conditioned = true;
    for (std::size_t column = 0; column <= 2 * terms; ++column) {
        std::vector<long double> q(n);
        for (std::size_t j = 0; j < n; ++j) {
            const long double angle = static_cast<long double>((column + 1) / 2) * omega * t[j];
            q[j] = root[j] * (column == 0 ? 1.0L : column % 2 == 1 ? std::cos(angle) : std::sin(angle));
        }
        for (int pass = 0; pass < 2; ++pass) {
            for (const std::vector<long double>& b : basis) {
                long double dot = 0;
                for (std::size_t j = 0; j < n; ++j) {
                    dot += b[j] * q[j];
                }
                for (std::size_t j = 0; j < n; ++j) {
                    q[j] -= dot * b[j];
                }
            }
        }
        long double remainder = 0;
        for (const long double value : q) {
            remainder += value * value;
        }
        conditioned = conditioned && !(remainder < 1e-7L * total);
        if (remainder < 1e-10L * total) {
            continue;
        }
        long double dot = 0;
        for (std::size_t j = 0; j < n; ++j) {
            q[j] /= std::sqrt(remainder);
            dot += q[j] * centred[j];
        }
        explained += dot * dot;
        basis.push_back(std::move(q));
    }
    return {explained / squares, conditioned};
}

// Every sampling, K = 1, 2, 3 and 6, on the automatic grid (the transform at every harmonic)
// and on listed frequencies (each term its own sine): the power within 1e-9 of the largest of
// the least-squares fit's, at every fifth frequency of the even grid, every listed one and the
// highest peak.
TEST(HarmonicSums, PowerMatchesTheLeastSquaresFit) {
    std::uint64_t seed = 70;
    for (const testing::TSampling& sampling : testing::FitSamplings()) {
        TDraws draws(seed++);
        const std::vector<double> t = sampling.Times(draws);
        // A shape of three harmonics.
        const auto [y, sigma, weights] = testing::OffsetSeries(
            draws, t, {{0.73, 0.8, 1.1}, {0.73 / 2, 0.4, 0.3}, {0.73 / 3, 0.25, 2.0}}, sampling.WithErrors);
        std::vector<double> listed{0.73};
        for (int k = 0; k < (testing::ReducedRun ? 12 : 60); ++k) {
            listed.push_back(1 / draws.Uniform(0.05, 4));
        }
        for (const unsigned terms : {1U, 2U, 3U, 6U}) {
            for (const TTrialGrid& grid : {AutoFrequencyGrid(t, {}), ListedPeriods(listed)}) {
                SCOPED_TRACE(std::string(sampling.Name) + ", " + std::to_string(terms) + " terms" +
                             (grid.Even ? ", even grid" : ", listed frequencies"));
                const TLombScargle fast = THarmonicSums(t, weights, grid, terms, 3).Periodogram(y, 3);
                const std::size_t stride = grid.Even ? (testing::ReducedRun ? 50 : 5) : 1;
                // The shape stands out, so the check has a scale.
                testing::ExpectPowerLikeTheOracle(fast.Power, stride, 0.3L, [&](std::size_t k) {
                    return LeastSquaresPower(t, y, sigma, terms, TrialFrequency(grid, k));
                });
            }
        }
    }
}

// A noiseless shape of three harmonics of amplitudes 2.5, 1 and 0.5: with three or more terms
// power 1 at its frequency and the fundamental's amplitude, with fewer the share of the squares
// its harmonics hold, and at half its frequency what its even harmonics hold. One term is the
// one-sine periodogram's at every frequency.
TEST(HarmonicSums, NoiselessShapeHasPowerOneWithEnoughTerms) {
    TDraws draws(9);
    const std::vector<double> t = testing::ExponentialTimes(draws, 400, 0.05);
    std::vector<double> y =
        testing::Observed(draws, t, {{0.5, 2.5, 0.4}, {0.25, 1.0, 1.2}, {0.5 / 3, 0.5, 2.2}}, 0);
    const TTrialGrid grid = EvenFrequencyGrid(0.5, 0.0625, 81); // 2 c/u is frequency 24, 1 c/u 8
    // At half its frequency the even harmonics carry it: 2 c/u from two terms, 4 c/u from four,
    // 6 c/u from six.
    struct TCase {
        unsigned Terms;
        double Power, HalfPower, Tolerance;
    };
    const TCase cases[] = {{1, 6.25 / 7.5, 0, 0.02}, {2, 7.25 / 7.5, 6.25 / 7.5, 0.02},
                           {3, 1, 6.25 / 7.5, 0.02}, {4, 1, 7.25 / 7.5, 0.02},
                           {6, 1, 1, 1e-11},         {10, 1, 1, 1e-11}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Terms);
        const TLombScargle periodogram = THarmonicSums(t, {}, grid, c.Terms, 2).Periodogram(y, 2);
        EXPECT_NEAR(periodogram.Power[24], c.Power, c.Terms >= 3 ? 1e-11 : c.Tolerance);
        EXPECT_NEAR(periodogram.Amplitude[24], 2.5, c.Terms >= 3 ? 1e-10 : 0.1);
        EXPECT_NEAR(periodogram.Power[8], c.HalfPower, c.Tolerance);
        EXPECT_EQ(*std::max_element(periodogram.Power.begin(), periodogram.Power.end()),
                  periodogram.Power[24]);
    }
    const TLombScargle one = THarmonicSums(t, {}, grid, 1, 2).Periodogram(y, 2);
    const TLombScargle sine = TZechmeisterKurster(t, {}, grid, 2).Periodogram(y, 2);
    for (std::size_t k = 0; k < grid.Periods.size(); ++k) {
        EXPECT_NEAR(one.Power[k], sine.Power[k], 1e-12);
        EXPECT_NEAR(one.Amplitude[k], sine.Amplitude[k], 1e-11);
    }
}

// Even sampling's Nyquist frequency and its half: the harmonics landing on multiples of it
// vanish or repeat the constant, and the fit keeps what the samples can tell; equal values
// give 0; the threads do not change a bit; terms outside 1 to 10 are refused.
TEST(HarmonicSums, UndeterminedHarmonicsAndBadTerms) {
    std::vector<double> t(40);
    for (std::size_t j = 0; j < t.size(); ++j) {
        t[j] = static_cast<double>(j);
    }
    TDraws draws(4);
    const std::vector<double> y = testing::Observed(draws, t, {{4.0, 1.0, 0.3}}, 0.2);
    const TTrialGrid nyquist = ListedPeriods({2.0, 4.0});
    for (const unsigned terms : {2U, 3U}) {
        const TLombScargle p = THarmonicSums(t, {}, nyquist, terms, 1).Periodogram(y, 1);
        for (std::size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            const TExactPower exact = LeastSquaresPower(t, y, {}, terms, TrialFrequency(nyquist, k));
            EXPECT_NEAR(p.Power[k], static_cast<double>(exact.Power), 1e-12);
            EXPECT_TRUE(std::isfinite(p.Amplitude[k]));
        }
    }
    const TTrialGrid grid = AutoFrequencyGrid(t, {});
    const std::vector<double> flat(t.size(), 3.5);
    const TLombScargle constant = THarmonicSums(t, {}, grid, 4, 1).Periodogram(flat, 1);
    EXPECT_EQ(constant.Power, std::vector<double>(grid.Periods.size(), 0.0));
    const std::vector<double> many = testing::ExponentialTimes(draws, 3000, 0.1);
    const std::vector<double> values = testing::Observed(draws, many, {{0.7, 1.0, 0.3}}, 1);
    const TTrialGrid large = AutoFrequencyGrid(many, {});
    const THarmonicSums plan(many, {}, large, 3, 1);
    EXPECT_EQ(plan.Periodogram(values, 1).Power, plan.Periodogram(values, 5).Power);
    for (const unsigned terms : {0U, 11U}) {
        EXPECT_THROW(THarmonicSums(t, {}, grid, terms, 1), std::invalid_argument);
    }
    EXPECT_FALSE(TLombScargleMethod(2).HasPower());
    EXPECT_TRUE(TLombScargleMethod(1).HasPower());
}

// An eclipsing binary of period 2.6996 d with eclipses of depths 1 and 0.6, forty nights of
// eight hours, noise 2 % of the deeper eclipse: one sine finds half the period, where the
// eclipses look alike; four harmonics tell them apart and the refit gives the full period
// within its error, its four harmonics and a peak-to-peak amplitude near the deeper eclipse's.
TEST(HarmonicSums, EclipsingBinaryTakesItsFullPeriodWithFourTerms) {
    const double period = 2.6996;
    TDraws draws(2027);
    std::vector<double> t, y;
    for (int night = 0; night < 40; ++night) {
        for (int reading = 0; reading < 48; ++reading) {
            const double time = 2459000.6 + night + reading / 144.0 + draws.Uniform(0, 0.001);
            // Each eclipse a Gaussian dip, half a period apart.
            const double phase = std::fmod(time / period, 1.0);
            const auto dip = [&](double centre, double depth) {
                const double d = std::remainder(phase - centre, 1.0) / 0.08;
                return depth * std::exp(-d * d);
            };
            t.push_back(time);
            y.push_back(12.0 - dip(0.2, 1.0) - dip(0.7, 0.6) + 0.02 * draws.Normal());
        }
    }
    const TTrialGrid grid = AutoFrequencyGrid(t, {});
    for (const unsigned terms : {1U, 4U}) {
        SCOPED_TRACE(terms);
        const TLombScargleMethod method(terms);
        const TPeriodogram periodogram(method, t, y, {}, grid, 2);
        const std::size_t best = periodogram.Spectrum().Best();
        const double expected = terms == 1 ? period / 2 : period;
        EXPECT_NEAR(grid.Periods[best], expected, 0.01 * expected);
        if (terms == 4) {
            const TPrewhitening found = periodogram.Prewhiten({});
            ASSERT_EQ(found.Components.size(), 1U);
            const TFoundComponent& binary = found.Components.front();
            ASSERT_TRUE(found.Converged);
            ASSERT_EQ(binary.Harmonics.size(), 4U);
            EXPECT_FALSE(binary.Fap);
            ASSERT_TRUE(binary.Power);
            EXPECT_GT(*binary.Power, 0.9);
            const double fitted = 1 / binary.Fit.Frequency;
            const double error = binary.Error.Frequency * fitted * fitted;
            EXPECT_GT(error, 0);
            EXPECT_LT(std::fabs(fitted - period), 4 * error);
            EXPECT_GT(binary.PeakToPeak, 0.6);
            EXPECT_LT(binary.PeakToPeak, 1.1);
            for (std::size_t h = 0; h < 4; ++h) {
                EXPECT_DOUBLE_EQ(binary.Harmonics[h].Frequency,
                                 static_cast<double>(h + 1) * binary.Fit.Frequency);
            }
        }
    }
}

// A sine's peak of four harmonics at a third or a quarter of its frequency (its power there as
// high, with more terms free) is taken back to the sine's own; a shape of three harmonics at its
// frequency, and a single term, stay where they are.
TEST(HarmonicSums, SubharmonicPeaksGoBackToTheShapesFrequency) {
    TDraws draws(31);
    const std::vector<double> t = testing::ExponentialTimes(draws, 500, 0.1);
    const TTrialGrid grid = EvenFrequencyGrid(0.05, 0.01, 400); // 3 c/u is point 295
    const std::vector<double> sine = testing::Observed(draws, t, {{1 / 3.0, 1.0, 0.2}}, 0.1);
    const std::vector<double> shape =
        testing::Observed(draws, t, {{1 / 3.0, 1.0, 0.2}, {1 / 6.0, 0.6, 1.0}, {1 / 9.0, 0.3, 2.0}}, 0.1);
    const auto spectrum = [&](const std::vector<double>& y, unsigned terms) {
        return TLombScargleMethod(terms).Scan(t, y, {}, grid, 1);
    };
    const TSpectrum sineSpectrum = spectrum(sine, 4);
    EXPECT_EQ(ShapeFundamental(sineSpectrum, grid, 95, t, sine, {}, 4), 295U); // from 1 c/u
    EXPECT_EQ(ShapeFundamental(sineSpectrum, grid, 70, t, sine, {}, 4), 295U); // from 0.75 c/u
    EXPECT_EQ(ShapeFundamental(sineSpectrum, grid, 295, t, sine, {}, 4), 295U);
    EXPECT_EQ(ShapeFundamental(spectrum(shape, 4), grid, 295, t, shape, {}, 4), 295U);
    EXPECT_EQ(ShapeFundamental(spectrum(sine, 1), grid, 95, t, sine, {}, 1), 95U);
}

// Harmonics, sums and differences of earlier components within a peak's width are named, the
// earliest component's harmonic first; a frequency just beyond the width, and the first
// component, are not.
TEST(FrequencyRelation, NamesHarmonicsSumsAndDifferences) {
    struct TCase {
        std::vector<double> Earlier;
        double Frequency;
        const char* Relation;
    };
    const TCase cases[] = {
        {{}, 1.0, ""},
        {{1.0}, 2.0009, "2f1"},
        {{1.0}, 1.9989, ""},
        {{1.0, 2.0}, 4.0, "4f1"},
        {{1.0}, 10.0, "10f1"},
        {{1.0}, 11.0, ""},
        {{1.0, 1.37}, 2.3705, "f1+f2"},
        {{1.0, 1.37}, 0.37, "f2-f1"},
        {{1.37, 1.0}, 0.3695, "f1-f2"},
        {{1.0, 1.37, 3.1}, 4.1, "f1+f3"},
        {{1.0, 1.37}, 0.5, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Frequency);
        EXPECT_EQ(FrequencyRelation(c.Earlier, c.Frequency, 0.001), c.Relation);
    }
}

} // namespace
} // namespace zeltrovan

#include "periodogram/Multiband.h"

#include "OraclePower.h"
#include "Simulated.h"
#include "periodogram/AutoGrid.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <stdexcept>

namespace zeltrovan {
namespace {

using testing::TDraws;

// The multiband power as astropy's flexible model states it, in extended precision: the weighted
// columns of its design matrix (the constant and K0 shared harmonics over every point, then each
// band's constant and K1 harmonics over its own) orthonormalised by Gram–Schmidt twice over, a
// column left out where what remains of it is below 1e-10 of the weights (the columns the
// shared and the bands' own terms have in common among them), the power the share of the
// values' weighted squares about their bands' means that the projection keeps. Conditioned is
// false where a column keeps between 1e-10 and 1e-7 of the weights, where the rounding decides
// the power.
struct TExactPower {
    long double Power;
    bool Conditioned;
};
TExactPower LeastSquaresPower(const std::vector<double>& t, const std::vector<double>& y,
                              const std::vector<double>& sigma, const std::vector<std::uint32_t>& bands,
                              std::size_t bandCount, TMultibandTerms terms, long double frequency) {
    const std::size_t n = t.size();
    std::vector<long double> root(n, 1.0L), mean(bandCount, 0), weight(bandCount, 0);
    long double total = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const long double w = sigma.empty() ? 1.0L : 1.0L / (static_cast<long double>(sigma[j]) * sigma[j]);
        root[j] = std::sqrt(w);
        mean[bands[j]] += w * y[j];
        weight[bands[j]] += w;
        total += w;
    }
    std::vector<long double> centred(n);
    long double squares = 0;
    for (std::size_t j = 0; j < n; ++j) {
        centred[j] = root[j] * (y[j] - mean[bands[j]] / weight[bands[j]]);
        squares += centred[j] * centred[j];
    }
    const long double omega = 2 * std::numbers::pi_v<long double> * frequency;
    // A column: its band (bandCount for every point) and harmonic (0 the constant), cosine or sine.
    struct TColumn {
        std::size_t Band;
        unsigned Harmonic;
        bool Cosine;
    };
    std::vector<TColumn> design{{bandCount, 0, true}};
    for (unsigned h = 1; h <= terms.Base; ++h) {
        design.push_back({bandCount, h, true});
        design.push_back({bandCount, h, false});
    }
    for (std::size_t b = 0; b < bandCount; ++b) {
        design.push_back({b, 0, true});
        for (unsigned h = 1; h <= terms.Band; ++h) {
            design.push_back({b, h, true});
            design.push_back({b, h, false});
        }
    }
    std::vector<std::vector<long double>> basis;
    long double explained = 0;
    bool conditioned = true;
    for (const TColumn& column : design) {
        std::vector<long double> q(n, 0);
        for (std::size_t j = 0; j < n; ++j) {
            if (column.Band == bandCount || column.Band == bands[j]) {
                const long double angle = column.Harmonic * omega * t[j];
                q[j] = root[j] * (column.Harmonic == 0 ? 1.0L
                                  : column.Cosine      ? std::cos(angle)
                                                       : std::sin(angle));
            }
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
        if (remainder < 1e-10L * total) {
            continue;
        }
        conditioned = conditioned && !(remainder < 1e-7L * total);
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

// Three bands of a shared period 0.73 at different amplitudes, phases and offsets, each point in a
// band drawn at random, and a second harmonic in the first band alone.
struct TBandSeries {
    std::vector<double> Y, Sigma, Weights;
    std::vector<std::uint32_t> Bands;
};
TBandSeries ThreeBands(TDraws& draws, const std::vector<double>& t, bool withErrors) {
    const double amplitude[] = {1.0, 0.7, 0.4}, phase[] = {0.3, 1.4, 2.6}, offset[] = {100, 103.5, 99};
    TBandSeries series;
    for (const double time : t) {
        const auto band = static_cast<std::uint32_t>(std::min(2.0, std::floor(draws.Uniform(0, 3))));
        const double angle = 2 * std::numbers::pi * time / 0.73;
        double value = offset[band] + amplitude[band] * std::sin(angle + phase[band]) + 0.5 * draws.Normal();
        value += band == 0 ? 0.4 * std::sin(2 * angle + 0.7) : 0;
        series.Y.push_back(value);
        series.Bands.push_back(band);
        if (withErrors) {
            series.Sigma.push_back(draws.Uniform(0.3, 1.5));
            series.Weights.push_back(1 / (series.Sigma.back() * series.Sigma.back()));
        }
    }
    return series;
}

// Every sampling and K0, K1 in {0, 1, 2}, on the automatic grid (the transform at every
// harmonic) and on listed frequencies (each term its own sine): the power within 1e-9 of the
// largest of the least-squares fit's, at frequencies spread over the even grid, every listed
// one and the highest peak.
TEST(Multiband, PowerMatchesTheLeastSquaresFit) {
    std::uint64_t seed = 280;
    for (const testing::TSampling& sampling : testing::FitSamplings()) {
        TDraws draws(seed++);
        const std::vector<double> t = sampling.Times(draws);
        const TBandSeries series = ThreeBands(draws, t, sampling.WithErrors);
        std::vector<double> listed{0.73};
        for (int k = 0; k < (testing::ReducedRun ? 5 : 20); ++k) {
            listed.push_back(1 / draws.Uniform(0.05, 4));
        }
        for (unsigned base = 0; base <= 2; ++base) {
            for (unsigned own = base == 0 ? 1 : 0; own <= 2; ++own) {
                for (const TTrialGrid& grid : {AutoFrequencyGrid(t, {}), ListedPeriods(listed)}) {
                    SCOPED_TRACE(std::string(sampling.Name) + ", K0 " + std::to_string(base) + ", K1 " +
                                 std::to_string(own) + (grid.Even ? ", even grid" : ", listed frequencies"));
                    const TMultibandTerms terms{base, own};
                    const TLombScargle fast =
                        TMultibandSums(t, series.Weights, series.Bands, 3, grid, terms, 3)
                            .Periodogram(series.Y, 3);
                    // About 30 of the even grid's frequencies, and every listed one.
                    const std::size_t stride =
                        grid.Even ? grid.Periods.size() / (testing::ReducedRun ? 8 : 30) + 1 : 1;
                    // The shape stands out, so the check has a scale.
                    testing::ExpectPowerLikeTheOracle(fast.Power, stride, 0.1L, [&](std::size_t k) {
                        return LeastSquaresPower(t, series.Y, series.Sigma, series.Bands, 3, terms,
                                                 TrialFrequency(grid, k));
                    });
                }
            }
        }
    }
}

// Noiseless bands of one period, each its own amplitude, phase and offset: with a term a band
// the power is 1 and the fit gives every band's amplitude and offset; a shared sine alone cannot
// follow their differences and keeps less, but all it can when the bands differ in offset alone.
// The threads change no bit, and a band too short for its terms is left out.
TEST(Multiband, NoiselessBandsAndTheirFits) {
    TDraws draws(12);
    const std::vector<double> t = testing::ExponentialTimes(draws, 240, 0.05);
    const double amplitude[] = {1.0, 0.7, 0.4}, phase[] = {0.3, 1.4, 2.6}, offset[] = {15, 16.5, 14};
    std::vector<double> y, same;
    std::vector<std::uint32_t> bands;
    for (std::size_t j = 0; j < t.size(); ++j) {
        // The fourth band holds two points: too few for a term of its own.
        const auto band = static_cast<std::uint32_t>(j < 2 ? 3 : j % 3);
        const double angle = 2 * std::numbers::pi * t[j] / 0.5;
        y.push_back(offset[band % 3] + amplitude[band % 3] * std::sin(angle + phase[band % 3]));
        same.push_back(offset[band % 3] + std::sin(angle));
        bands.push_back(band);
    }
    const TTrialGrid grid = EvenFrequencyGrid(0.5, 0.0625, 81); // 2 c/u is frequency 24
    const TMultibandSums own(t, {}, bands, 4, grid, {0, 1}, 2);
    EXPECT_EQ(own.BandPoints(), (std::vector<std::size_t>{79, 79, 80, 0}));
    const TLombScargle periodogram = own.Periodogram(y, 2);
    EXPECT_NEAR(periodogram.Power[24], 1, 1e-11);
    EXPECT_EQ(
        std::max_element(periodogram.Power.begin(), periodogram.Power.end()) - periodogram.Power.begin(), 24);
    const TMultibandFit fit = own.FitAt(y, 24);
    for (std::size_t b = 0; b < 3; ++b) {
        EXPECT_NEAR(fit.Bands[b].Amplitude, amplitude[b], 1e-10);
        EXPECT_NEAR(fit.Bands[b].Offset, offset[b], 1e-10);
    }
    EXPECT_EQ(fit.Bands[3].Amplitude, 0);
    EXPECT_NEAR(periodogram.Amplitude[24], std::sqrt((79 * 1 + 79 * 0.49 + 80 * 0.16) / 238), 1e-12);
    const TLombScargle threaded = own.Periodogram(y, 5);
    EXPECT_EQ(threaded.Power, periodogram.Power);
    EXPECT_EQ(threaded.Amplitude, periodogram.Amplitude);

    const TMultibandSums shared(t, {}, bands, 4, grid, {1, 0}, 2);
    EXPECT_EQ(shared.BandPoints(), (std::vector<std::size_t>{79, 79, 80, 2}));
    EXPECT_LT(shared.Periodogram(y, 2).Power[24], 0.9);
    std::vector<std::uint32_t> three(bands);
    std::replace(three.begin(), three.end(), 3U, 0U);
    const TMultibandSums sharedThree(t, {}, three, 3, grid, {1, 0}, 2);
    EXPECT_NEAR(sharedThree.Periodogram(same, 2).Power[24], 1, 1e-11);
    const TMultibandFit sameFit = sharedThree.FitAt(same, 24);
    for (std::size_t b = 0; b < 3; ++b) {
        EXPECT_NEAR(sameFit.Bands[b].Amplitude, 1, 1e-10);
        EXPECT_NEAR(sameFit.Bands[b].Offset, offset[b], 1e-10);
    }
    // Equal values in every band: no power anywhere.
    const std::vector<double> flat(t.size(), 3.25);
    const TLombScargle none = own.Periodogram(flat, 2);
    EXPECT_EQ(*std::max_element(none.Power.begin(), none.Power.end()), 0);
}

TEST(Multiband, RefusesBadTermsAndBands) {
    const std::vector<double> t{0, 1, 2, 3};
    const TTrialGrid grid = EvenFrequencyGrid(0.1, 0.1, 3);
    const std::vector<std::uint32_t> bands{0, 1, 0, 1};
    EXPECT_THROW(TMultibandSums(t, {}, bands, 2, grid, {0, 0}, 1), std::invalid_argument);
    EXPECT_THROW(TMultibandSums(t, {}, bands, 2, grid, {11, 1}, 1), std::invalid_argument);
    EXPECT_THROW(TMultibandSums(t, {}, bands, 1, grid, {1, 1}, 1), std::invalid_argument);
    EXPECT_THROW(TMultibandSums(t, {}, bands, MostBands + 1, grid, {1, 1}, 1), std::invalid_argument);
    EXPECT_NO_THROW(TMultibandSums(t, {}, bands, MostBands, grid, {1, 1}, 1));
}

// Three bands of 60 points each at their own random times, one period, amplitudes 1 : 0.7 : 0.4
// and phases a little apart, under noise of 0.9: the multiband periodogram (one shared and one
// own harmonic) finds the period, its best within half a peak width, in at least 95 % of the
// series where each band's own Lomb–Scargle on the same grid finds it in fewer than 70 %.
// CI's count here; the full 200 under scripts/long-simulations.sh (0.96, and 0.695, 0.2 and 0
// alone).
TEST(Multiband, SharedPeriodFoundWhereNoBandAloneFindsIt) {
    const std::size_t series = testing::SimulationCount(testing::ReducedRun ? 4 : 16, 200);
    // A survey's sparse sampling: 60 points a band over 2000 days, searched up to 20 cycles a day.
    constexpr double Period = 2.7, Span = 2000, Noise = 0.9, Highest = 20;
    const double amplitude[] = {1.0, 0.7, 0.4};
    std::size_t together = 0;
    std::size_t alone[3] = {};
    for (std::size_t s = 0; s < series; ++s) {
        TDraws draws(1000 + s);
        std::vector<double> t, y;
        std::vector<std::uint32_t> bands;
        std::vector<double> bandTimes[3], bandValues[3];
        for (std::uint32_t b = 0; b < 3; ++b) {
            std::vector<double> times(60);
            for (double& time : times) {
                time = draws.Uniform(0, Span);
            }
            std::sort(times.begin(), times.end());
            const double phase = 0.4 * b;
            for (const double time : times) {
                const double value = amplitude[b] * std::sin(2 * std::numbers::pi * time / Period + phase) +
                                     Noise * draws.Normal();
                bandTimes[b].push_back(time);
                bandValues[b].push_back(value + 2.0 * b);
            }
        }
        // All the points in time order, each with its band.
        for (std::uint32_t b = 0; b < 3; ++b) {
            for (std::size_t j = 0; j < 60; ++j) {
                t.push_back(bandTimes[b][j]);
            }
        }
        std::vector<std::size_t> order(t.size());
        for (std::size_t j = 0; j < order.size(); ++j) {
            order[j] = j;
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return t[a] < t[b]; });
        std::vector<double> sortedT;
        for (const std::size_t j : order) {
            sortedT.push_back(t[j]);
            y.push_back(bandValues[j / 60][j % 60]);
            bands.push_back(static_cast<std::uint32_t>(j / 60));
        }
        const auto found = [&](const TTrialGrid& grid, const std::vector<double>& power) {
            const auto best =
                static_cast<std::size_t>(std::max_element(power.begin(), power.end()) - power.begin());
            return std::fabs(static_cast<double>(TrialFrequency(grid, best)) - 1 / Period) < 0.5 / Span;
        };
        const TTrialGrid grid =
            EvenFrequencyGrid(1 / Span, 0.2 / Span, static_cast<std::size_t>(Highest * Span * 5));
        together +=
            found(grid, TMultibandSums(sortedT, {}, bands, 3, grid, {1, 1}, 1).Periodogram(y, 1).Power);
        for (std::size_t b = 0; b < 3; ++b) {
            alone[b] += found(
                grid, TZechmeisterKurster(bandTimes[b], {}, grid, 1).Periodogram(bandValues[b], 1).Power);
        }
    }
    const auto share = [&](std::size_t count) {
        return static_cast<double>(count) / static_cast<double>(series);
    };
    std::printf("multiband %.3f, bands alone %.3f %.3f %.3f of %zu\n", share(together), share(alone[0]),
                share(alone[1]), share(alone[2]), series);
    EXPECT_GE(share(together), 0.95);
    for (const std::size_t count : alone) {
        EXPECT_LT(share(count), 0.70);
    }
}

} // namespace
} // namespace zeltrovan

#include "periodogram/Bootstrap.h"

#include "Simulated.h"
#include "periodogram/AutoGrid.h"
#include "periodogram/Parts.h"
#include "periodogram/PortableRandom.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <numbers>
#include <numeric>
#include <set>
#include <string>

namespace zeltrovan {
namespace {

using testing::TDraws;

// The generator is xoshiro256** from SplitMix64 (the draws below from a Python transcription
// of the published algorithms): they hold on every platform, so a seed
// repeats a bootstrap anywhere. Bounded draws stay in range and reach every value.
TEST(PortableRandom, RepeatsAcrossPlatforms) {
    TPortableRandom random(1, 0);
    const std::uint64_t first[] = {random.Next(), random.Next(), random.Next()};
    TPortableRandom again(1, 0);
    for (const std::uint64_t value : first) {
        EXPECT_EQ(again.Next(), value);
    }
    EXPECT_EQ(first[0], 0xef75d62a19ba94edULL);
    EXPECT_EQ(first[1], 0x8e9490536375f270ULL);
    EXPECT_EQ(first[2], 0xc05630b1c614195dULL);
    EXPECT_NE(TPortableRandom(1, 1).Next(), first[0]);

    std::vector<std::uint32_t> order(10);
    std::iota(order.begin(), order.end(), 0U);
    Shuffle(order, again);
    std::vector<std::uint32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::uint32_t> identity(10);
    std::iota(identity.begin(), identity.end(), 0U);
    EXPECT_EQ(sorted, identity);
    EXPECT_NE(order, identity);
    std::vector<int> seen(7, 0);
    for (int k = 0; k < 700; ++k) {
        ++seen.at(random.Below(7));
    }
    for (const int count : seen) {
        EXPECT_GT(count, 50);
    }
}

struct TDrawnSeries {
    std::vector<double> T;
    std::vector<double> Y;
    std::vector<double> Weights; // 1 / sigma^2, sigma uniform from 0.2 to 3
};

// 200 points with exponential gaps and errors from 0.2 to 3, each value off by its own error,
// plus a sine of the given amplitude at period 1.
TDrawnSeries UnevenErrors(TDraws& draws, double amplitude) {
    TDrawnSeries s;
    s.T = testing::ExponentialTimes(draws, 200, 0.2);
    for (const double t : s.T) {
        const double sigma = draws.Uniform(0.2, 3);
        s.Weights.push_back(1 / (sigma * sigma));
        s.Y.push_back(amplitude * std::sin(2 * std::numbers::pi * t + 0.4) + sigma * draws.Normal());
    }
    return s;
}

double SeriesFalseAlarm(const TScanMethod& method, const TDrawnSeries& s, const TTrialGrid& grid,
                        const TBootstrapOptions& options) {
    const auto scanner = method.Prepare(s.T, s.Weights, grid, 1);
    const TSpectrum observed = scanner->Scan(s.Y, 1);
    return BootstrapFalseAlarm({method, *scanner, s.T, s.Y, s.Weights, grid}, observed.Score(observed.Best()),
                               options);
}

// Draws spread over any number of threads give the same share, for both methods, with and
// without weights, singly and in blocks; other seeds give other samples of it.
TEST(Bootstrap, SameShareOnAnyNumberOfThreads) {
    TDraws draws(21);
    TDrawnSeries s = UnevenErrors(draws, 0.15);
    const TTrialGrid grid = EvenFrequencyGrid(0.2, 0.05, 60);
    const TLombScargleMethod lombScargle;
    const TDerivativeMethod derivative;
    for (const TScanMethod* method :
         {static_cast<const TScanMethod*>(&lombScargle), static_cast<const TScanMethod*>(&derivative)}) {
        for (const bool weighted : {false, true}) {
            for (const std::size_t block : {std::size_t{1}, std::size_t{7}}) {
                SCOPED_TRACE(std::to_string(method->HasPower()) + " " + std::to_string(weighted) + " " +
                             std::to_string(block));
                TDrawnSeries series = s;
                if (!weighted) {
                    series.Weights.clear();
                }
                const double one = SeriesFalseAlarm(*method, series, grid, {100, 5, 1, block});
                EXPECT_GT(one, 0);
                EXPECT_LT(one, 1);
                EXPECT_EQ(SeriesFalseAlarm(*method, series, grid, {100, 5, 4, block}), one);
                EXPECT_EQ(SeriesFalseAlarm(*method, series, grid, {100, 5, 7, block}), one);
                // A share of 100 draws can repeat by chance, three more seeds all repeating it hardly.
                std::set<double> shares{one};
                for (const std::uint64_t seed : {6, 7, 8}) {
                    shares.insert(SeriesFalseAlarm(*method, series, grid, {100, seed, 4, block}));
                }
                EXPECT_GT(shares.size(), 1U);
            }
        }
    }
}

// On white noise the bootstrap's false-alarm probability is what it says: 1,000 seeded series
// of 500 points with exponential gaps, 200 draws each, fap_bootstrap < 0.01 in 0.3 % to 1.6 %
// of them (about 2 / 201 expected). The grid is the automatic one with Nyquist factor 0.2
// (about 250 frequencies, up to a tenth of the mean sampling rate) to keep the 200,000 scans
// affordable; the share does not depend on the grid.
TEST(Bootstrap, CalibratedOnWhiteNoise) {
    const std::size_t series = testing::ReducedRun ? 40 : 1000;
    std::atomic<std::size_t> below{0};
    const TLombScargleMethod method;
    ForEachIndex(series, 0, [&](std::size_t s) {
        TDraws draws(90000 + s);
        const std::vector<double> t = testing::ExponentialTimes(draws, 500, 1);
        const std::vector<double> y = testing::Observed(draws, t, {}, 1);
        const TTrialGrid grid = AutoFrequencyGrid(t, {5, 0.2});
        const double fap = SeriesFalseAlarm(method, {t, y, {}}, grid, {200, s, 1});
        below += fap < 0.01 ? 1 : 0;
    });
    const double share = static_cast<double>(below) / static_cast<double>(series);
    RecordProperty("share_below_0.01", std::to_string(share));
    if (testing::ReducedRun) {
        EXPECT_LE(share, 0.1);
    } else {
        EXPECT_GE(share, 0.003);
        EXPECT_LE(share, 0.016);
    }
}

struct TUnevenErrorsCase {
    const char* What;
    double Amplitude;
    std::size_t Series;
    double NyquistFactor; // of the automatic grid
    double Least;         // share of series with fap_bootstrap below 0.05
    double Most;
};

// With errors from 0.2 to 3 the precise points carry a sine of amplitude 0.6 that the noisy
// ones hide: drawing (value, error) pairs keeps each value's weight, so the sine is found in
// nearly every series. On pure noise with such errors the draws with replacement are a little
// cautious (a draw repeats points, so its best peak is higher than the series' own): 3.05 % of
// 2,000 series below 0.05, where 5 % would be exact. The noise's grid stops at a fifth of the
// sine's frequency, which keeps 1,000 series affordable. The reduced run's 100 series expect
// about three below 0.05, too few to bound from below: it holds the upper bound alone.
TEST(Bootstrap, KeepsEachValueWithItsError) {
    const std::size_t resamples = testing::SimulationCount(19, 100);
    const std::vector<TUnevenErrorsCase> cases = {
        {"a sine of 0.6", 0.6, testing::SimulationCount(60, 100), 0.5, 0.9, 1.0},
        {"noise alone", 0, testing::ReducedRun ? 100 : testing::SimulationCount(1000, 2000), 0.2,
         testing::ReducedRun ? 0.0 : 0.03, testing::ReducedRun ? 0.15 : 0.08},
    };
    const TLombScargleMethod method;
    for (const TUnevenErrorsCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::atomic<std::size_t> below{0};
        ForEachIndex(c.Series, 0, [&](std::size_t k) {
            TDraws draws(70000 + k);
            const TDrawnSeries s = UnevenErrors(draws, c.Amplitude);
            const TTrialGrid grid = AutoFrequencyGrid(s.T, {5, c.NyquistFactor});
            const TBootstrapOptions options{static_cast<std::uint32_t>(resamples), k, 1};
            below += SeriesFalseAlarm(method, s, grid, options) < 0.05 ? 1 : 0;
        });
        const double share = static_cast<double>(below) / static_cast<double>(c.Series);
        RecordProperty(c.Amplitude > 0 ? "signal_below_0.05" : "noise_below_0.05", std::to_string(share));
        std::printf("%s: fap_bootstrap < 0.05 in %.4f of %zu series\n", c.What, share, c.Series);
        EXPECT_GE(share, c.Least);
        EXPECT_LE(share, c.Most);
    }
}

} // namespace
} // namespace zeltrovan

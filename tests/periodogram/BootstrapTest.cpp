#include "periodogram/Bootstrap.h"

#include "Simulated.h"
#include "periodogram/AutoGrid.h"
#include "periodogram/Parts.h"
#include "periodogram/PortableRandom.h"

#include <atomic>
#include <gtest/gtest.h>
#include <numeric>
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

// Permutations spread over any number of threads give the same share, for both methods; a
// different seed gives another sample of it.
TEST(Bootstrap, SameShareOnAnyNumberOfThreads) {
    TDraws draws(21);
    const std::vector<double> t = testing::ExponentialTimes(draws, 200, 0.1);
    const std::vector<double> y = testing::Observed(draws, t, {{1.0, 0.15, 0}}, 1);
    const TTrialGrid grid = EvenFrequencyGrid(0.2, 0.05, 60);
    const TLombScargleMethod lombScargle;
    const TDerivativeMethod derivative;
    for (const TScanMethod* method :
         {static_cast<const TScanMethod*>(&lombScargle), static_cast<const TScanMethod*>(&derivative)}) {
        const auto scanner = method->Prepare(t, {}, grid, 1);
        const TSpectrum observed = scanner->Scan(y, 1);
        const double best = observed.Score(observed.Best());
        const double one = BootstrapFalseAlarm(*scanner, y, best, {100, 5, 1});
        EXPECT_GT(one, 0);
        EXPECT_LT(one, 1);
        EXPECT_EQ(BootstrapFalseAlarm(*scanner, y, best, {100, 5, 4}), one);
        EXPECT_EQ(BootstrapFalseAlarm(*scanner, y, best, {100, 5, 7}), one);
        EXPECT_NE(BootstrapFalseAlarm(*scanner, y, best, {100, 6, 4}), one);
    }
}

// On white noise the bootstrap's false-alarm probability is what it says: 1,000 seeded series
// of 500 points with exponential gaps, 200 permutations each, fap_bootstrap < 0.01 in 0.3 % to
// 1.6 % of them (exchangeable values: 2 / 201 expected). The grid is the automatic one with
// Nyquist factor 0.2 (50 frequencies, up to a tenth of the mean sampling rate) to keep the
// 200,000 scans affordable; the share does not depend on the grid.
TEST(Bootstrap, CalibratedOnWhiteNoise) {
    const std::size_t series = testing::ReducedRun ? 40 : 1000;
    std::atomic<std::size_t> below{0};
    const TLombScargleMethod method;
    ForEachIndex(series, 0, [&](std::size_t s) {
        TDraws draws(90000 + s);
        const std::vector<double> t = testing::ExponentialTimes(draws, 500, 1);
        const std::vector<double> y = testing::Observed(draws, t, {}, 1);
        const TTrialGrid grid = AutoFrequencyGrid(t, {5, 0.2});
        const auto scanner = method.Prepare(t, {}, grid, 1);
        const TSpectrum observed = scanner->Scan(y, 1);
        const double fap = BootstrapFalseAlarm(*scanner, y, observed.Score(observed.Best()), {200, s, 1});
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

} // namespace
} // namespace zeltrovan

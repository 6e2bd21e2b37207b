#include "Simulated.h"
#include "periodogram/AutoGrid.h"
#include "periodogram/Baluev.h"
#include "periodogram/Breger.h"
#include "periodogram/Parts.h"
#include "periodogram/ScanMethod.h"
#include "periodogram/ZechmeisterKurster.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace zeltrovan {
namespace {

using testing::TDraws;

// Values from astropy 5.2's fap_baluev(Z, fmax, t, y, None) on t = 0, 1, ..., N - 1.
TEST(Baluev, AgreesWithAstropy) {
    struct TCase {
        double Z;
        std::size_t N;
        double FMax;
        double Expected;
    };
    const TCase cases[] = {
        {0.05, 100, 2.5, 0.9999999999999984},
        {0.2, 100, 2.5, 0.017675689349682448},
        {0.5, 100, 2.5, 4.489635177056366e-12},
        {0.03, 1000, 0.5, 0.0005115814851489351},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Z);
        const long double D_t = (static_cast<long double>(c.N) * c.N - 1) / 12; // variance of 0 .. N-1
        EXPECT_NEAR(BaluevFalseAlarmProbability(c.Z, c.N, c.FMax, D_t), c.Expected,
                    1e-12 * c.Expected + 1e-15);
    }
    EXPECT_EQ(BaluevFalseAlarmProbability(0.9, 4, 1, 1), 1);
    EXPECT_EQ(BaluevFalseAlarmProbability(1, 50, 1, 100), 0);
}

// On white noise the false-alarm probability is what it says: 1,000 seeded series of 500
// points with exponential gaps on the automatic grid, fap < 0.01 in 0.3 % to 1.6 % of them
// (astropy: 1.1 %).
TEST(Baluev, CalibratedOnWhiteNoise) {
    const std::size_t series = testing::ReducedRun ? 100 : 1000;
    std::atomic<std::size_t> below{0};
    ForEachIndex(series, 0, [&](std::size_t s) {
        TDraws draws(1000 + s);
        const std::vector<double> t = testing::ExponentialTimes(draws, 500, 1);
        const std::vector<double> y = testing::Observed(draws, t, {}, 1);
        const TTrialGrid grid = AutoFrequencyGrid(t, {});
        const TSpectrum spectrum = TLombScargleMethod().Scan(t, y, {}, grid, 1);
        const double fap =
            BaluevFalseAlarmProbability(spectrum.Power[spectrum.Best()], t.size(),
                                        static_cast<double>(TrialFrequency(grid, grid.Periods.size() - 1)),
                                        WeightedVariance(t, NormalisedWeights({}, t.size())));
        below += fap < 0.01 ? 1 : 0;
    });
    const double share = static_cast<double>(below) / static_cast<double>(series);
    RecordProperty("share_below_0.01", std::to_string(share));
    if (testing::ReducedRun) {
        EXPECT_LE(share, 0.05); // a hundred series tell only a gross fault
    } else {
        EXPECT_GE(share, 0.003);
        EXPECT_LE(share, 0.016);
    }
}

// S/N over the mean of the residual amplitudes within the half width of the peak's frequency,
// cut at the grid's ends, and the nearest point's alone when none lies within it.
TEST(Breger, SignalOverTheMeanOfTheBand) {
    const TTrialGrid grid = EvenFrequencyGrid(1, 1, 1000); // point k at frequency k + 1
    std::vector<double> residual(1000, 1.0);
    for (std::size_t k = 400; k <= 600; ++k) {
        residual[k] = 0.5;
    }
    EXPECT_DOUBLE_EQ(BregerSignalToNoise(2, 501, 100, grid, residual), 4); // 401 .. 601: all 0.5
    EXPECT_DOUBLE_EQ(BregerSignalToNoise(2, 502, 100, grid, residual), 2 / ((200 * 0.5 + 1) / 201));
    std::vector<double> rising(1000);
    for (std::size_t k = 0; k < rising.size(); ++k) {
        rising[k] = static_cast<double>(k);
    }
    EXPECT_DOUBLE_EQ(BregerSignalToNoise(50, 1, 100, grid, rising), 1);     // 1 .. 101: 0 .. 100
    EXPECT_DOUBLE_EQ(BregerSignalToNoise(949, 1000, 100, grid, rising), 1); // 900 .. 1000: 899 .. 999
    const TTrialGrid few = EvenFrequencyGrid(1, 1, 3);
    EXPECT_DOUBLE_EQ(BregerSignalToNoise(6, 2.04, 0.01, few, std::vector<double>{1, 2, 3}), 3);
}

// The same band on grids 1,000 times denser holds the same noise: residual amplitudes of 0.1
// within 5 of the peak, where it was removed, and 1 elsewhere give 10 / 40 of 0.1 and 30 / 40 of
// 1 on both, where a count of points would see only the dip on the dense grid.
TEST(Breger, TheBandIsAWidthNotACount) {
    const auto amplitudes = [](const TTrialGrid& grid) {
        std::vector<double> a(grid.Periods.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            a[k] = std::fabs(static_cast<double>(TrialFrequency(grid, k)) - 400) < 5 ? 0.1 : 1;
        }
        return a;
    };
    for (const TTrialGrid& grid :
         {EvenFrequencyGrid(1, 0.5, 2000), EvenFrequencyGrid(1, 0.0005, 2'000'000)}) {
        SCOPED_TRACE(grid.Periods.size());
        EXPECT_NEAR(BregerSignalToNoise(0.775, 400, 20, grid, amplitudes(grid)), 1, 0.03);
    }
}

// The median of the band leaves out the hole the fit left within the gap and is not raised by a
// tall neighbour, which lowers the mean's S/N; an empty ring falls back to the band, an empty
// band to the nearest point.
TEST(Breger, SignalOverTheMedianOfTheBandOutsideTheHole) {
    const TTrialGrid grid = EvenFrequencyGrid(1, 1, 1000); // point k at frequency k + 1
    std::vector<double> residual(1000, 1.0);
    for (std::size_t k = 495; k <= 505; ++k) {
        residual[k] = 0; // 496 .. 506
    }
    for (std::size_t k = 540; k <= 560; ++k) {
        residual[k] = 50; // 541 .. 561
    }
    EXPECT_DOUBLE_EQ(MedianSignalToNoise(8, 501, 100, 6, grid, residual), 8);
    EXPECT_LT(BregerSignalToNoise(8, 501, 100, grid, residual), 2);
    // Without the gap, the hole's eleven zeros and the neighbour's 21 fifties stay apart from
    // the median of 201.
    EXPECT_DOUBLE_EQ(LocalMedianAmplitude(501, 100, 0, grid, residual), 1);
    std::vector<double> rising(1000);
    for (std::size_t k = 0; k < rising.size(); ++k) {
        rising[k] = static_cast<double>(k);
    }
    // 1 .. 11 but for 4 .. 8: 0, 1, 2, 8, 9, 10, an even count's middle pair.
    EXPECT_DOUBLE_EQ(LocalMedianAmplitude(6, 5, 3, grid, rising), 5);
    EXPECT_DOUBLE_EQ(LocalMedianAmplitude(6, 2, 3, grid, rising), 5); // 4 .. 8: 3 .. 7
    const TTrialGrid few = EvenFrequencyGrid(1, 1, 3);
    EXPECT_DOUBLE_EQ(LocalMedianAmplitude(2.04, 0.01, 0.001, few, std::vector<double>{1, 2, 3}), 2);
    EXPECT_EQ(MedianSignalToNoise(1, 501, 3, 0, grid, residual), std::numeric_limits<double>::max());
}

} // namespace
} // namespace zeltrovan

#include "analysis/WideScan.h"

#include "analysis/Amplitude.h"
#include "analysis/LiteralScan.h"
#include "support/GappedTimes.h"
#include "support/RecordingSink.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace zeltrovan {
namespace {

// A random irregular series in Series5 and Residuals, with a component of period 1.7 under the
// noise, and Series1 spanning a little more.
TWorkData RandomSeries(std::uint64_t seed, std::size_t points, double start) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> step(0.001, 0.05);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    TWorkData data;
    std::vector<double> residuals;
    double t = start;
    for (std::size_t i = 0; i < points; ++i) {
        const double r = 0.3 * std::sin(6.28318 * t / 1.7) + noise(random);
        data.Series5.Add(t, r, colours::Lime);
        residuals.push_back(r);
        t += step(random);
    }
    data.State.Residuals = TSharedDoubles(std::move(residuals));
    data.Series1.Add(start - 0.5, 0, colours::Red);
    data.Series1.Add(t + 0.5, 0, colours::Red);
    return data;
}

// The amplitudes from the literal sums, 21 periods at a time.
std::vector<double> LiteralAmplitudes(const TWorkData& data, const std::vector<double>& periods) {
    const double span = data.Series1.X(data.Series1.Count() - 1) - data.Series1.X(0);
    std::vector<double> amplitudes;
    for (std::size_t first = 0; first < periods.size(); first += TrialPeriodCount) {
        TTrialPeriods group{};
        for (std::size_t k = 0; k < TrialPeriodCount; ++k) {
            group[k] = periods[std::min(first + k, periods.size() - 1)];
        }
        const TCorrelationSums sums =
            LiteralCorrelationSums(data.Series5.XValues(), data.State.Residuals, group);
        for (std::size_t k = 0; k < TrialPeriodCount && first + k < periods.size(); ++k) {
            amplitudes.push_back(BarAmplitude(BestSum(sums[k]), group[k], span));
        }
    }
    return amplitudes;
}

// Where long double is emulated (aarch64's quad under qemu) the literal sums are slow: those runs
// hold every seventh period and the last against them, and every period against one thread.
#ifdef ZELTROVAN_REDUCED_RUN
constexpr std::size_t LiteralStride = 7;
#else
constexpr std::size_t LiteralStride = 1;
#endif

// The grid's periods as the bars run: ascending.
std::vector<double> BarPeriods(const TTrialGrid& grid) {
    return {grid.Periods.rbegin(), grid.Periods.rend()};
}

// The wide scan's bars, on three threads and on one, against the literal scan's at the printed
// periods: within 1e-10 of the largest, and the same bits on any number of threads.
void ExpectLikeTheLiteralScan(TWorkData& data, const TTrialGrid& grid, const char* what) {
    testing::TRecordingSink messages;
    ASSERT_EQ(WideSpectrum(data, grid, 3, messages), TOutcome::Completed);
    EXPECT_TRUE(messages.Texts.empty());
    const std::vector<double> periods = BarPeriods(grid);
    const std::size_t count = periods.size();
    ASSERT_EQ(data.Series2.Count(), count);
    std::vector<std::size_t> checked;
    std::vector<double> checkedPeriods;
    for (std::size_t k = 0; k < count; k += LiteralStride) {
        checked.push_back(k);
    }
    if (checked.back() != count - 1) {
        checked.push_back(count - 1);
    }
    for (const std::size_t k : checked) {
        checkedPeriods.push_back(periods[k]);
    }
    const std::vector<double> literal = LiteralAmplitudes(data, checkedPeriods);
    double largest = 0;
    for (const double a : literal) {
        largest = std::max(largest, std::fabs(a));
    }
    for (std::size_t i = 0; i < checked.size(); ++i) {
        EXPECT_NEAR(data.Series2.Y(checked[i]), literal[i], 1e-10 * largest)
            << what << " period " << checkedPeriods[i];
    }
    TWorkData alone = data;
    ASSERT_EQ(WideSpectrum(alone, grid, 1, messages), TOutcome::Completed);
    for (std::size_t k = 0; k < count; ++k) {
        EXPECT_EQ(data.Series2.X(k), periods[k]) << what;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(alone.Series2.Y(k)),
                  std::bit_cast<std::uint64_t>(data.Series2.Y(k)))
            << what << ", one thread, period " << periods[k];
    }
}

TEST(WideScan, AgreesWithTheLiteralScanOnRandomSeries) {
    struct TCase {
        const char* What;
        std::uint64_t Seed;
        std::size_t Points;
        double Start;
        TTrialGrid Periods;
    };
    TCase cases[] = {
        // Hundreds of periods: several rotation runs, and (late times) two work units.
        {"even, from 0", 1, 3000, 0.0, EvenFrequencyPeriods(0.05, 20, 300)},
        // Late times: large sine arguments, where the rotation must be anchored exactly.
        {"even, late times", 2, 250, 5000.0, EvenFrequencyPeriods(0.3, 3, 4200)},
        {"even, a short series", 3, 7, 1.0, EvenFrequencyPeriods(0.5, 4, 200)},
        {"one period", 4, 500, 0.0, EvenFrequencyPeriods(1.7, 2, 1)},
        {"listed", 5, 1500, 10.0, ListedPeriods({3.0, 0.2, 1.7, 1.71, 0.9, 40.0, 0.05})},
    };
    for (TCase& c : cases) {
        TWorkData data = RandomSeries(c.Seed, c.Points, c.Start);
        ExpectLikeTheLiteralScan(data, c.Periods, c.What);
    }
}

using testing::TGaps;

// points readings of a sine of the given period under noise, in Series5 and Residuals, with
// Series1 spanning them.
TWorkData GappedSeries(TGaps gaps, double start, double step, std::size_t points, double period) {
    const std::vector<double> times = testing::GappedTimes(gaps, start, step, points, points);
    std::mt19937_64 random(points);
    std::uniform_real_distribution<double> noise(-0.5, 0.5);
    TWorkData data;
    std::vector<double> residuals;
    for (const double t : times) {
        const double r = 0.5 * std::sin(6.28318 * t / period) + noise(random);
        data.Series5.Add(t, r, colours::Lime);
        residuals.push_back(r);
    }
    data.State.Residuals = TSharedDoubles(std::move(residuals));
    data.Series1.Add(times.front() - step, 0, colours::Red);
    data.Series1.Add(times.back() + step, 0, colours::Red);
    return data;
}

TEST(WideScan, IsExactAtThePrintedPeriodsOnLateAndGappedAxes) {
    struct TCase {
        const char* What;
        TGaps Gaps;
        double Start;
        double Step;
        std::size_t Points;
        double Period;
        TTrialGrid Periods;
    };
    TCase cases[] = {
        // Periods down to a quarter of the sampling step: the grid crosses the sampling rate.
        {"from 0, even, aliases", TGaps::Even, 0, 0.1, 800, 0.37, EvenFrequencyPeriods(0.025, 3, 300)},
        {"from 1e6, jittered", TGaps::Jittered, 1e6, 0.2, 700, 2.3, EvenFrequencyPeriods(0.5, 30, 257)},
        {"from 1e6, exponential", TGaps::Exponential, 1e6, 0.3, 700, 5.1, EvenFrequencyPeriods(0.5, 50, 256)},
        {"Unix times, night runs", TGaps::NightRuns, 1.7e9, 30, 800, 3600,
         EvenFrequencyPeriods(200, 20000, 301)},
        // Ten years of seconds scanned at periods of seconds: 6.28318 t / T changes by 10^8 over
        // the span, and the rounding of each period moves its sum beyond 1e-10 uncorrected.
        {"Unix times over ten years", TGaps::Exponential, 1.7e9, 4e5, 800, 47,
         EvenFrequencyPeriods(10, 100, 400)},
        {"Julian dates, night runs", TGaps::NightRuns, 2459000.123, 0.003, 900, 0.21,
         EvenFrequencyPeriods(0.05, 2, 350)},
        {"Julian dates over ten years", TGaps::Exponential, 2455000.5, 4, 900, 0.9,
         EvenFrequencyPeriods(0.2, 5, 333)},
    };
    for (TCase& c : cases) {
        TWorkData data = GappedSeries(c.Gaps, c.Start, c.Step, c.Points, c.Period);
        ExpectLikeTheLiteralScan(data, c.Periods, c.What);
    }
}

TEST(WideScan, EvenPeriodsRunFromFirstToLastAndThreadsDoNotChangeABit) {
    const TTrialGrid periods = EvenFrequencyPeriods(0.5, 50, 5000);
    ASSERT_EQ(periods.Periods.size(), 5000u);
    // By ascending frequency: from the longest period to the shortest.
    EXPECT_EQ(periods.Periods.front(), 50.0);
    EXPECT_EQ(periods.Periods.back(), 0.5);
    EXPECT_TRUE(std::is_sorted(periods.Periods.rbegin(), periods.Periods.rend()));

    const TWorkData data = RandomSeries(7, 5000, 0.0);
    const auto x = data.Series5.XValues();
    const auto& r = data.State.Residuals;
    const auto one = WideCorrelationSums(x, r, periods, 1);
    const auto many = WideCorrelationSums(x, r, periods, 7);
    ASSERT_TRUE(one && many);
    EXPECT_TRUE(one->Sin == many->Sin && one->Cos == many->Cos);
}

TEST(WideScan, TheSpectrumStepsChecksAndFaults) {
    testing::TRecordingSink messages;
    TWorkData noOffset;
    EXPECT_EQ(WideSpectrum(noOffset, EvenFrequencyPeriods(1, 2, 10), 1, messages), TOutcome::Stopped);
    ASSERT_EQ(messages.Texts.size(), 1u);
    EXPECT_EQ(messages.Texts[0], "Не убрано постоянное смещение (Кнопка \"УБРАТЬ СМЕЩЕНИЕ\")");

    // A span of 0 is a fault at the first bar, after the old bars were cleared.
    TWorkData flat = RandomSeries(9, 50, 0.0);
    flat.Series2.Add(1, 1, colours::Red);
    flat.Series2.Add(2, 1, colours::Red);
    flat.Series1.Clear();
    flat.Series1.Add(3, 0, colours::Red);
    flat.Series1.Add(3, 1, colours::Red);
    EXPECT_ANY_THROW(WideSpectrum(flat, EvenFrequencyPeriods(1, 2, 10), 1, messages));
    EXPECT_EQ(flat.Series2.Count(), 0u);

    // A series beyond the transform's range, a weight near overflow, goes the literal way and
    // gives the literal bars, each at its own period.
    TWorkData huge = RandomSeries(10, 20, 0.0);
    std::vector<double> residuals(huge.State.Residuals.begin(), huge.State.Residuals.end());
    residuals[5] = 1e275;
    huge.State.Residuals = TSharedDoubles(std::move(residuals));
    const TTrialGrid periods = EvenFrequencyPeriods(1, 2, 10);
    EXPECT_FALSE(WideCorrelationSums(huge.Series5.XValues(), huge.State.Residuals, periods, 1));
    EXPECT_EQ(WideSpectrum(huge, periods, 1, messages), TOutcome::Completed);
    const std::vector<double> literal = LiteralAmplitudes(huge, BarPeriods(periods));
    for (std::size_t k = 0; k < literal.size(); ++k) {
        EXPECT_TRUE(std::bit_cast<std::uint64_t>(huge.Series2.Y(k)) ==
                    std::bit_cast<std::uint64_t>(literal[k]))
            << k << ": " << huge.Series2.Y(k) << " " << literal[k];
    }
}

} // namespace
} // namespace zeltrovan

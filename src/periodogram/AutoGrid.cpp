/*
 * Turns observation times into an evenly spaced frequency grid and measures how regular their
 * spacing is. One helper works out start, step and step count in double; the count function
 * reports that number unchecked, while the grid function first makes sure it fits an index.
 * Without a given Nyquist factor, the top of the grid hangs on the cadence test, which shares its
 * median interval with the departure measure.
 */
#include "periodogram/AutoGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace zeltrovan {

namespace {

constexpr double UnevenNyquistFactor = 5;

struct TAutoGridSteps {
    double First;
    double Step;
    double Steps;
};

// For 101 times one unit apart with the default rule, the baseline is 100, the step 1 / 100 / 5 =
// 0.002 and the first frequency 0.01. The even cadence ends the grid at 0.5, so there are 0.49 /
// 0.002 = 245 steps.
TAutoGridSteps AutoGridSteps(std::span<const double> times, TAutoGridRule rule) {
    const auto [lowest, highest] = std::minmax_element(times.begin(), times.end());
    const double baseline = times.empty() ? 0 : *highest - *lowest;
    // The negated comparisons turn away NaN as well as zero and negative settings; value_or(1)
    // lets an absent factor pass.
    if (times.size() < 2 || !(baseline > 0) || !(rule.SamplesPerPeak > 0) ||
        !(rule.NyquistFactor.value_or(1) > 0) || !(rule.Spans > 0)) {
        throw std::invalid_argument("the automatic grid needs two distinct times and positive settings");
    }
    // In double and in astropy's order of operations, so the count agrees where the quotient
    // lands on a half.
    const double step = 1.0 / baseline / rule.SamplesPerPeak;
    const double first = 1.0 / (rule.Spans * baseline);
    const std::optional<double> cadence = rule.NyquistFactor ? std::nullopt : EvenCadenceStep(times);
    const double last = cadence ? 0.5 / *cadence
                                : rule.NyquistFactor.value_or(UnevenNyquistFactor) *
                                      (0.5 * static_cast<double>(times.size()) / baseline);
    // An end below the start gives zero steps, hence a single frequency: two times with a factor
    // of 0.5 end at half the first frequency.
    return {first, step, std::max(0.0, std::nearbyint((last - first) / step))};
}

struct TIntervals {
    std::vector<double> Lengths;
    double Median = 0; // 0 with fewer than three times
};

TIntervals IntervalsOf(std::span<const double> times) {
    TIntervals intervals;
    if (times.size() < 3) {
        return intervals;
    }
    intervals.Lengths.resize(times.size() - 1);
    for (std::size_t j = 0; j + 1 < times.size(); ++j) {
        intervals.Lengths[j] = std::abs(times[j + 1] - times[j]);
    }
    std::vector<double> sorted = intervals.Lengths;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    // Only the middle element needs its sorted place. An even number of intervals gives the upper
    // of the two middle ones: 1, 2, 3, 4 gives 3.
    std::nth_element(sorted.begin(), middle, sorted.end());
    intervals.Median = *middle;
    return intervals;
}

} // namespace

double AutoFrequencyCount(std::span<const double> times, TAutoGridRule rule) {
    return 1 + AutoGridSteps(times, rule).Steps;
}

TTrialGrid AutoFrequencyGrid(std::span<const double> times, TAutoGridRule rule) {
    const TAutoGridSteps grid = AutoGridSteps(times, rule);
    // Must come before the cast below, since converting a double too large for size_t is
    // undefined. NaN fails the comparison too.
    if (!(grid.Steps < static_cast<double>(std::numeric_limits<std::size_t>::max() / 2))) {
        throw std::length_error("the automatic grid has more frequencies than memory holds");
    }
    return EvenFrequencyGrid(grid.First, grid.Step, 1 + static_cast<std::size_t>(grid.Steps));
}

std::optional<double> EvenCadenceStep(std::span<const double> times) {
    const TIntervals intervals = IntervalsOf(times);
    if (!(intervals.Median > 0)) {
        return std::nullopt;
    }
    const auto close = std::count_if(intervals.Lengths.begin(), intervals.Lengths.end(), [&](double length) {
        return std::abs(length - intervals.Median) <= 0.01 * intervals.Median;
    });
    // Eleven times have ten intervals, of which nine must be close: one long gap passes, two do
    // not.
    return static_cast<double>(close) >= 0.9 * static_cast<double>(intervals.Lengths.size())
               ? std::optional{intervals.Median}
               : std::nullopt;
}

double LargestIntervalDeparture(std::span<const double> times) {
    const TIntervals intervals = IntervalsOf(times);
    double largest = 0;
    if (intervals.Median > 0) {
        for (const double length : intervals.Lengths) {
            largest = std::max(largest, std::abs(length - intervals.Median) / intervals.Median);
        }
    }
    return largest;
}

} // namespace zeltrovan

#include "periodogram/AutoGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace zeltrovan {

namespace {

struct TAutoGridSteps {
    double First;
    double Step;
    double Steps;
};

TAutoGridSteps AutoGridSteps(std::span<const double> times, TAutoGridRule rule) {
    const auto [lowest, highest] = std::minmax_element(times.begin(), times.end());
    const double baseline = times.empty() ? 0 : *highest - *lowest;
    if (times.size() < 2 || !(baseline > 0) || !(rule.SamplesPerPeak > 0) || !(rule.NyquistFactor > 0)) {
        throw std::invalid_argument("the automatic grid needs two distinct times and positive settings");
    }
    // In double and in astropy's order of operations, so the count agrees where the quotient
    // lands on a half.
    const double step = 1.0 / baseline / rule.SamplesPerPeak;
    const double first = rule.Start == TAutoGridStart::Span ? 1.0 / baseline : 0.5 * step;
    const double last = rule.NyquistFactor * (0.5 * static_cast<double>(times.size()) / baseline);
    return {first, step, std::max(0.0, std::nearbyint((last - first) / step))};
}

} // namespace

double AutoFrequencyCount(std::span<const double> times, TAutoGridRule rule) {
    return 1 + AutoGridSteps(times, rule).Steps;
}

TTrialGrid AutoFrequencyGrid(std::span<const double> times, TAutoGridRule rule) {
    const TAutoGridSteps grid = AutoGridSteps(times, rule);
    if (!(grid.Steps < static_cast<double>(std::numeric_limits<std::size_t>::max() / 2))) {
        throw std::length_error("the automatic grid has more frequencies than memory holds");
    }
    return EvenFrequencyGrid(grid.First, grid.Step, 1 + static_cast<std::size_t>(grid.Steps));
}

} // namespace zeltrovan

#include "model/TrialGrid.h"

#include <algorithm>
#include <functional>

namespace zeltrovan {

namespace {

// The one rule for the period a method prints at a frequency of the grid.
double PrintedPeriod(long double frequency) {
    return static_cast<double>(1.0L / frequency);
}

// An even grid's periods from its frequencies, the anchor's steps laid down first.
TTrialGrid EvenGrid(std::size_t count, std::size_t anchor, long double anchorFrequency, long double step) {
    TTrialGrid grid;
    grid.Even = true;
    grid.Anchor = anchor;
    grid.AnchorFrequency = anchorFrequency;
    grid.Step = step;
    grid.Periods.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        grid.Periods[k] = PrintedPeriod(TrialFrequency(grid, k));
    }
    return grid;
}

} // namespace

long double TrialFrequency(const TTrialGrid& grid, std::size_t k) {
    if (!grid.Even) {
        return 1.0L / grid.Periods[k];
    }
    // Whole steps either side of the anchor, each product and sum rounded once, as a scan that
    // counts from the anchor takes them.
    return k < grid.Anchor ? grid.AnchorFrequency - static_cast<long double>(grid.Anchor - k) * grid.Step
                           : grid.AnchorFrequency + static_cast<long double>(k - grid.Anchor) * grid.Step;
}

TTrialGrid EvenFrequencyPeriods(double from, double to, std::uint32_t count) {
    const long double step = count > 1 ? (1.0L / from - 1.0L / to) / (count - 1) : 0.0L;
    TTrialGrid grid = EvenGrid(count, count - 1, 1.0L / from, step);
    grid.Periods[count - 1] = from;
    if (count > 1) {
        grid.Periods[0] = to;
    }
    return grid;
}

TTrialGrid EvenFrequencyGrid(long double first, long double step, std::size_t count) {
    return EvenGrid(count, 0, first, step);
}

TTrialGrid ListedPeriods(std::vector<double> periods) {
    std::sort(periods.begin(), periods.end(), std::greater<>());
    TTrialGrid grid;
    grid.Periods = std::move(periods);
    return grid;
}

std::size_t NearestFrequencyIndex(const TTrialGrid& grid, double frequency) {
    const std::size_t count = grid.Periods.size();
    const auto at = [&](std::size_t k) { return static_cast<double>(TrialFrequency(grid, k)); };
    // The first point at or above frequency, by bisection on the ascending frequencies.
    std::size_t above = 0;
    for (std::size_t span = count; span > 0;) {
        const std::size_t half = span / 2;
        if (at(above + half) < frequency) {
            above += half + 1;
            span -= half + 1;
        } else {
            span = half;
        }
    }
    if (above == 0) {
        return 0;
    }
    if (above == count) {
        return count - 1;
    }
    return frequency - at(above - 1) <= at(above) - frequency ? above - 1 : above;
}

} // namespace zeltrovan

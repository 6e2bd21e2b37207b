#include "periodogram/FoldedRuns.h"

#include <algorithm>
#include <limits>

namespace zeltrovan {

namespace {

// Finding a run's end costs about as much as binning this many points.
constexpr double RunCost = 3;

} // namespace

TFoldedRuns::TFoldedRuns(std::span<const double> elapsed)
    : FElapsed(elapsed), FAscending(std::is_sorted(elapsed.begin(), elapsed.end())) {
    const double span = elapsed.empty() ? 0 : elapsed.back();
    if (!FAscending || !(span > 0) || elapsed.size() > UINT32_MAX) {
        FAscending = false;
        return;
    }
    // About a point a cell, so that the place a time is near is a step or two from its own.
    const std::size_t cells = elapsed.size();
    FCellsPerTime = static_cast<double>(cells) / span;
    FPadded.assign(elapsed.begin(), elapsed.end());
    FPadded.resize(elapsed.size() + Window, std::numeric_limits<double>::infinity());
    FFirst.resize(cells + 1);
    std::size_t j = 0;
    for (std::size_t cell = 0; cell <= cells; ++cell) {
        while (j < elapsed.size() && elapsed[j] * FCellsPerTime < static_cast<double>(cell)) {
            ++j;
        }
        FFirst[cell] = static_cast<std::uint32_t>(j);
    }
}

bool TFoldedRuns::Pay(double frequency, std::size_t bins) const noexcept {
    if (!FAscending) {
        return false;
    }
    const double runs = (FElapsed.back() * frequency + 1) * static_cast<double>(bins);
    return runs * RunCost < static_cast<double>(FElapsed.size());
}

} // namespace zeltrovan

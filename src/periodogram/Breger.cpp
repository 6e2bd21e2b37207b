#include "periodogram/Breger.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zeltrovan {

double BregerSignalToNoise(double amplitude, double frequency, double halfWidth, const TTrialGrid& grid,
                           std::span<const double> residualAmplitudes) {
    const auto inBand = [&](std::size_t k) {
        return std::fabs(TrialFrequency(grid, k) - frequency) <= halfWidth;
    };
    // The grid's frequencies ascend, so those within the band are the run about the nearest:
    // found from there, not from every frequency of the grid, and summed in their order.
    const std::size_t size = std::min(residualAmplitudes.size(), grid.Periods.size());
    long double sum = 0;
    std::size_t count = 0;
    if (size > 0) {
        const std::size_t nearest = std::min(NearestFrequencyIndex(grid, frequency), size - 1);
        std::size_t first = nearest;
        while (first > 0 && inBand(first - 1)) {
            --first;
        }
        std::size_t last = nearest;
        while (last + 1 < size && inBand(last + 1)) {
            ++last;
        }
        for (std::size_t k = first; k <= last; ++k) {
            if (inBand(k)) {
                sum += residualAmplitudes[k];
                ++count;
            }
        }
    }
    if (count == 0) {
        sum = residualAmplitudes[NearestFrequencyIndex(grid, frequency)];
        count = 1;
    }
    const long double noise = sum / static_cast<long double>(count);
    if (!(noise > 0)) {
        return std::numeric_limits<double>::max();
    }
    return static_cast<double>(std::min<long double>(amplitude / noise, std::numeric_limits<double>::max()));
}

} // namespace zeltrovan

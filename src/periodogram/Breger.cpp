#include "periodogram/Breger.h"

#include <algorithm>
#include <limits>

namespace zeltrovan {

double BregerSignalToNoise(double amplitude, double frequency, const TTrialGrid& grid,
                           std::span<const double> residualAmplitudes) {
    const std::size_t count = residualAmplitudes.size();
    const std::size_t width = std::min(BregerBandFrequencies, count);
    const std::size_t centre = NearestFrequencyIndex(grid, frequency);
    const std::size_t first = std::min(centre - std::min(centre, width / 2), count - width);
    long double noise = 0;
    for (std::size_t k = first; k < first + width; ++k) {
        noise += residualAmplitudes[k];
    }
    noise /= static_cast<long double>(width);
    if (!(noise > 0)) {
        return std::numeric_limits<double>::max();
    }
    return static_cast<double>(std::min<long double>(amplitude / noise, std::numeric_limits<double>::max()));
}

} // namespace zeltrovan

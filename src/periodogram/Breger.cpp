#include "periodogram/Breger.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zeltrovan {

double BregerSignalToNoise(double amplitude, double frequency, double halfWidth, const TTrialGrid& grid,
                           std::span<const double> residualAmplitudes) {
    long double sum = 0;
    std::size_t count = 0;
    for (std::size_t k = 0; k < residualAmplitudes.size(); ++k) {
        if (std::fabs(TrialFrequency(grid, k) - frequency) <= halfWidth) {
            sum += residualAmplitudes[k];
            ++count;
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

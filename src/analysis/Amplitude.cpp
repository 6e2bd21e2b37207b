#include "analysis/Amplitude.h"

#include "analysis/ProcessorSine.h"

namespace zeltrovan {

double BestSum(const TPhaseSums& sums) noexcept {
    double best = sums[0];
    for (std::size_t j = 1; j < PhaseCount; ++j) {
        if (sums[j] > best) {
            best = sums[j];
        }
    }
    return best;
}

double BarAmplitude(double bestSum, double period, double span) {
    const long double t = period;
    const auto g = static_cast<double>(ProcessorSine(ScanFourPi * span / t));
    return static_cast<double>((bestSum * t) / (ScanPi * span - g * (t / 4)));
}

} // namespace zeltrovan

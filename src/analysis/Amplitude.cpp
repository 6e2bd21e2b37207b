/*
 * Turns each trial period's phase sums into one spectrum bar: the best sum is picked, then scaled
 * by the period and the function's time span, with floating-point faults checked before the bar is
 * stored.
 */
#include "analysis/Amplitude.h"

#include "analysis/ProcessorSine.h"
#include "model/FloatFaults.h"

#include <vector>

namespace zeltrovan {

double BestSum(const TPhaseSums& sums) noexcept {
    double best = sums[0];
    for (std::size_t j = 1; j < PhaseCount; ++j) {
        // A NaN compares false, so one in sums[0] is returned while a later one is passed over.
        if (sums[j] > best) {
            best = sums[j];
        }
    }
    return best;
}

double BarAmplitude(double bestSum, double period, double span) {
    const long double t = period;
    const double g = ProcessorSineAsDouble(ScanFourPi * span / t);
    // With span equal to period, g is nearly 0 and the result is about bestSum / 3.14159.
    return static_cast<double>((bestSum * t) / (ScanPi * span - g * (t / 4)));
}

void FillSpectrum(TSeries& spectrum, const TSeries& function, std::span<const double> periods,
                  std::span<const TPhaseSums> sums) {
    std::vector<double> best(sums.size());
    for (std::size_t k = 0; k < sums.size(); ++k) {
        best[k] = BestSum(sums[k]);
    }
    FillSpectrumFromBest(spectrum, function, periods, best);
}

void FillSpectrumFromBest(TSeries& spectrum, const TSeries& function, std::span<const double> periods,
                          std::span<const double> bestSums) {
    spectrum.Clear();
    const double firstTime = function.X(0);
    const double lastTime = function.X(function.Count() - 1);
    // A flag left raised by earlier work would otherwise count as a fault of the span.
    ClearFloatFaults();
    const auto span = static_cast<double>(static_cast<long double>(lastTime) - firstTime);
    ThrowOnFloatFault();
    spectrum.Reserve(periods.size());
    // bestSums must hold an entry for each period, in the same order.
    for (std::size_t k = 0; k < periods.size(); ++k) {
        const double amplitude = BarAmplitude(bestSums[k], periods[k], span);
        ThrowOnFloatFault();
        spectrum.Add(periods[k], amplitude);
    }
}

} // namespace zeltrovan

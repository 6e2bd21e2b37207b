/*
 * Computes the amplitude spectrum of the observation times alone by summing the normalised weights
 * as if they were the data.
 */
#include "periodogram/SamplingWindow.h"

#include "periodogram/TrigSums.h"
#include "periodogram/ZechmeisterKurster.h"

namespace zeltrovan {

std::vector<double> SpectralWindow(std::span<const double> times, std::span<const double> weights,
                                   const TTrialGrid& grid, unsigned threads) {
    const TUnwrittenVector<double> w = NormalisedWeights(weights, times.size());
    const auto sums = PlanGridSums(times, grid, MidTime(times))->Execute(w, threads);
    std::vector<double> window(sums.size());
    for (std::size_t k = 0; k < sums.size(); ++k) {
        // The modulus discards the phase, so the time origin does not affect the window.
        window[k] = std::abs(sums[k]);
    }
    return window;
}

} // namespace zeltrovan

/*
 * Adds up the correlation terms in one serial pass, with the fault flags cleared once before the
 * loop and tested after each interval.
 */
#include "analysis/LiteralScan.h"

#include "analysis/ProcessorSine.h"
#include "model/FloatFaults.h"

namespace zeltrovan {

TCorrelationSums LiteralCorrelationSums(std::span<const double> times, std::span<const double> residuals,
                                        const TTrialPeriods& periods) {
    TCorrelationSums sums{};
    // Fewer than two usable points give no intervals, and the sums come back as zeros.
    const std::size_t intervals = ScanIntervalCount(times.size(), residuals.size());
    ClearFloatFaults();
    for (std::size_t i = 0; i < intervals; ++i) {
        const long double tc = times[i];
        const long double tn = times[i + 1];
        const long double y = residuals[i + 1];
        for (std::size_t k = 0; k < TrialPeriodCount; ++k) {
            for (std::size_t j = 0; j < PhaseCount; ++j) {
                const long double argument = ScanTwoPi * tn / periods[k] + ScanPhases[j];
                // The product stays in extended precision until this one rounding; the addition
                // below rounds again, so merging the two steps would change last bits.
                const auto term = static_cast<double>(ProcessorSine(argument) * y * (tn - tc));
                sums[k][j] = static_cast<double>(sums[k][j] + static_cast<long double>(term));
            }
        }
        ThrowOnFloatFault();
    }
    return sums;
}

} // namespace zeltrovan

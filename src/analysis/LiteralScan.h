#pragma once

#include "analysis/ScanTables.h"

#include <span>

namespace zeltrovan {

// The correlation sums evaluated term by term: for each interval, trial period and phase
// the extended-precision sine of 6.28318 * tn / T + phase times the residual times the
// interval's length, rounded to double and added to a double sum. 168 sines an interval:
// the reference for the fast evaluation and the evaluation for series outside its range.
// Throws TFloatFault at the first interval whose terms raise a floating-point fault.
TCorrelationSums LiteralCorrelationSums(std::span<const double> times, std::span<const double> residuals,
                                        const TTrialPeriods& periods);

} // namespace zeltrovan

#pragma once

#include "model/MessageSink.h"
#include "model/Outcome.h"
#include "model/TrialGrid.h"
#include "model/WorkData.h"

#include <optional>
#include <span>
#include <vector>

namespace zeltrovan {

// Per grid point, in the grid's order, the sums of w sin(6.28318 tn / T) and
// w cos(6.28318 tn / T) over the intervals of the scan (w = residual times the interval's
// length), from which the eight phases' correlation sums follow.
struct TWideSums {
    std::vector<double> Sin;
    std::vector<double> Cos;
};

// The sums on `threads` threads; the result does not depend on the number of threads.
// Evenly spaced frequencies go by the non-uniform FFT, within 1e-10 of the largest sum of the
// exact ones at the printed periods (EvenFrequencySums); listed periods, and even ones too far
// out for the transform's correction, term by term from exact sines, each period's sum over
// the intervals in one fixed order. Empty (no vectors) when the series lies outside the range
// where this agrees with the literal evaluation: non-finite values, weights near overflow,
// sine arguments of 2^50 or more.
std::optional<TWideSums> WideCorrelationSums(std::span<const double> times, std::span<const double> residuals,
                                             const TTrialGrid& grid, unsigned threads);

// The spectrum action over the grid's periods instead of the 21 around a central period: the
// same checks, phases, best sums and amplitudes, into Series2 by ascending period.
TOutcome WideSpectrum(TWorkData& data, const TTrialGrid& grid, unsigned threads, TMessageSink& messages);

} // namespace zeltrovan

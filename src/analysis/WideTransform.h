#pragma once

#include "analysis/WideScan.h"

#include <optional>
#include <span>

namespace zeltrovan {

// The wide scan's sums for periods from evenly spaced frequencies, by the non-uniform FFT:
// Cos[k] + i Sin[k] = Z(w_k) = sum_i weight_i e^{i w_k time_i}, w_k = 6.28318 / T_k at the
// printed period T_k. One transform gives Z on the even grid the periods were rounded from;
// a second, of weight (time - epoch), corrects to first order for the rounding, which moves
// a frequency by up to a unit in its last place. Within 1e-10 of the largest |Z| (the
// transform's 1e-12 and the phases in double-double arithmetic). Empty when the correction's
// first order would not be enough (6.28318 t / T beyond some 2^34).
std::optional<TWideSums> EvenFrequencySums(std::span<const double> time, std::span<const double> weight,
                                           const TTrialGrid& periods, unsigned threads);

} // namespace zeltrovan

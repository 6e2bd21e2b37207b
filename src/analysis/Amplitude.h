#pragma once

#include "analysis/ScanTables.h"
#include "model/Series.h"

#include <span>

namespace zeltrovan {

// The largest of the eight sums: the signed maximum, the first of equals.
double BestSum(const TPhaseSums& sums) noexcept;

// The amplitude of the component of the given trial period: the best sum times the period
// over 3.14159 D - sin(12.56636 D / T) T / 4, in extended precision, rounded to double.
// D = 0 makes the divisor 0 and raises a fault flag; the caller checks the flags.
double BarAmplitude(double bestSum, double period, double span);

// Fills spectrum with a bar per trial period: the amplitude of its best sum, scaled by the span
// of function (its last time less its first). The first point is read first: on an empty
// function series that is the index failure, before the last index could wrap around. A
// floating-point fault in the span or a bar ends the action; the bars before it stay.
void FillSpectrum(TSeries& spectrum, const TSeries& function, std::span<const double> periods,
                  std::span<const TPhaseSums> sums);
// The same from each period's best sum.
void FillSpectrumFromBest(TSeries& spectrum, const TSeries& function, std::span<const double> periods,
                          std::span<const double> bestSums);

} // namespace zeltrovan

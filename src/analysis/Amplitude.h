#pragma once

#include "analysis/ScanTables.h"

namespace zeltrovan {

// The largest of the eight sums: the signed maximum, the first of equals.
double BestSum(const TPhaseSums& sums) noexcept;

// The amplitude of the component of the given trial period: the best sum times the period
// over 3.14159 D - sin(12.56636 D / T) T / 4, in extended precision, rounded to double.
// D = 0 makes the divisor 0 and raises a fault flag; the caller checks the flags.
double BarAmplitude(double bestSum, double period, double span);

} // namespace zeltrovan

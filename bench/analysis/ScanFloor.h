#pragma once

#include "numeric/KernelTable.h"

#include <cstddef>
#include <span>

// The floor of the scan's cost: 21 vectorised sine-cosine pairs per interval and nothing
// else, packed across intervals so that no lane is idle. Arguments lie within a few radians,
// where the scan's reduced arguments lie too. Each returns a sum, so that nothing is left out.
namespace zeltrovan::scanfloor {

double SineCosinePairsAvx2(const double* values, std::size_t intervals);
double SineCosinePairsAvx512(const double* values, std::size_t intervals);

using TScanFloor = TKernel<double (*)(const double* values, std::size_t intervals)>;

// The floors of this platform's vector widths.
std::span<const TScanFloor> ScanFloors() noexcept;

} // namespace zeltrovan::scanfloor

#pragma once

#include "model/TrialGrid.h"
#include "periodogram/ScanMethod.h"

#include <cstddef>
#include <span>

namespace zeltrovan {

// A model of K harmonics fits a shape at f as well at f / m for m up to K, where the shape's
// harmonics are the model's m-th, 2m-th ...: with more terms free it fits the noise a little
// better there, and so a sine's highest peak may lie at a fraction of its frequency. At the
// spectrum's peak `best` the least-squares harmonics of the values show it: where those whose
// order is not a multiple of m hold less than ShareOffMultiples of the squares of those that
// are, the shape's own frequency is m times the peak's. Returns the grid's peak there (the
// highest power within m points of the nearest to m f, its rounding), for the largest such m;
// best where there is none.
inline constexpr double ShareOffMultiples = 0.01;
std::size_t ShapeFundamental(const TSpectrum& spectrum, const TTrialGrid& grid, std::size_t best,
                             std::span<const double> times, std::span<const double> values,
                             std::span<const double> weights, unsigned harmonics);

} // namespace zeltrovan

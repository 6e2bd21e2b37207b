#pragma once

#include "model/TrialGrid.h"

#include <cstddef>
#include <span>

namespace zeltrovan {

// Grid frequencies whose residual amplitudes are averaged around a peak: 201, centred on it
// and moved inward at the grid's ends (the whole grid when it is shorter). A count rather than
// a width in frequency keeps the band meaningful whatever the unit of time; on the automatic
// grid (5 samples per peak) it spans 40 peak widths.
constexpr std::size_t BregerBandFrequencies = 201;

// The signal-to-noise ratio of a peak by Breger et al., A&A 271 (1993) 482: its amplitude over
// the mean amplitude of the final residuals' spectrum in the band around its frequency. A peak
// with S/N of 4 or more is counted real. Infinite (a zero noise floor) is returned as the
// largest double, so it stays a number.
double BregerSignalToNoise(double amplitude, double frequency, const TTrialGrid& grid,
                           std::span<const double> residualAmplitudes);

} // namespace zeltrovan

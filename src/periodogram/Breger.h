#pragma once

#include "model/TrialGrid.h"

#include <span>

namespace zeltrovan {

// Peak widths (1 / span each) on either side of a peak over which the residuals' amplitudes
// are averaged by default: 40 in all, as 201 points of the automatic grid's 5 samples a peak.
constexpr double BregerBandPeakWidths = 20;

// The signal-to-noise ratio of a peak by Breger et al., A&A 271 (1993) 482: its amplitude over
// the mean amplitude of the final residuals' spectrum at the grid's frequencies within
// halfWidth of its frequency (the nearest one alone when none is). A width in frequency rather
// than a count of grid points gives the same noise on any grid density. A peak with S/N of 4
// or more is counted real. Infinite (a zero noise floor) is returned as the largest double, so
// it stays a number.
double BregerSignalToNoise(double amplitude, double frequency, double halfWidth, const TTrialGrid& grid,
                           std::span<const double> residualAmplitudes);

// The median of the final residuals' amplitudes at the grid's frequencies within halfWidth of
// the frequency, leaving out those nearer than gap, where the fit took the sine out and left a
// hole: robust to another peak in the band, where the mean is not. With no point left, the
// band's median, and with none in the band, the nearest point's amplitude.
double LocalMedianAmplitude(double frequency, double halfWidth, double gap, const TTrialGrid& grid,
                            std::span<const double> residualAmplitudes);

// The amplitude over that local median, the largest double where the median is 0.
double MedianSignalToNoise(double amplitude, double frequency, double halfWidth, double gap,
                           const TTrialGrid& grid, std::span<const double> residualAmplitudes);

} // namespace zeltrovan

#pragma once

#include "model/TrialGrid.h"

#include <span>

namespace zeltrovan {

// Where an automatic grid starts: at astropy's half a step, or at the frequency of the series'
// span, below which the derivative method's amplitudes grow with the period whatever the data
// hold (its correlation sums are multiplied by the trial period), so its best would be the
// longest period of any grid reaching beyond the span.
enum class TAutoGridStart { HalfStep, Span };

// The grid astropy's autofrequency rule gives the times (two or more, not all equal): a step of
// 1 / (samplesPerPeak baseline), from Start up to nyquistFactor times the mean sampling's
// Nyquist frequency, count = 1 + round((f_max - f_min) / step).
struct TAutoGridRule {
    double SamplesPerPeak = 5;
    double NyquistFactor = 5;
    TAutoGridStart Start = TAutoGridStart::HalfStep;
};
TTrialGrid AutoFrequencyGrid(std::span<const double> times, TAutoGridRule rule);
// Its count alone, as a double, which may exceed what any array holds: to weigh the grid's
// memory before making it.
double AutoFrequencyCount(std::span<const double> times, TAutoGridRule rule);

} // namespace zeltrovan

#pragma once

#include "model/TrialGrid.h"

#include <optional>
#include <span>

namespace zeltrovan {

// The grid astropy's autofrequency rule gives the times (two or more, not all equal), with two
// changes that keep its best peak honest on survey data: a step of 1 / (samplesPerPeak
// baseline), from the frequency of Spans baselines (one by default: a longer period shows less
// than one cycle, and a trend would take it), up to NyquistFactor times the mean sampling's
// Nyquist frequency; count = 1 + round((f_max - f_min) / step). Without a Nyquist factor it is
// 5 on uneven sampling and, on an even cadence (EvenCadenceStep), the true Nyquist frequency
// 1 / (2 step): beyond it the spectrum mirrors itself and a mirrored peak is as high as the
// real one. astropy's own grid is Spans = 2 SamplesPerPeak with the factor given.
struct TAutoGridRule {
    double SamplesPerPeak = 5;
    std::optional<double> NyquistFactor;
    double Spans = 1;
};
TTrialGrid AutoFrequencyGrid(std::span<const double> times, TAutoGridRule rule);
// Its count alone, as a double, which may exceed what any array holds: to weigh the grid's
// memory before making it.
double AutoFrequencyCount(std::span<const double> times, TAutoGridRule rule);

// The median interval of times sampled at an even cadence: at least 90 % of the intervals
// within 1 % of their median (gaps of whole nights or sectors allowed); nullopt otherwise or
// with fewer than three times.
std::optional<double> EvenCadenceStep(std::span<const double> times);
// The largest departure of an interval between neighbouring times from their median, as a
// share of the median (0 with fewer than three times or a zero median).
double LargestIntervalDeparture(std::span<const double> times);

} // namespace zeltrovan

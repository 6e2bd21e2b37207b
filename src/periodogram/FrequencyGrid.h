#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace zeltrovan {

// Trial frequencies (cycles per unit of time), ascending and positive. An even grid keeps its
// first frequency and step in extended precision, so the sums along it can be carried from
// one frequency to the next and a late time axis loses nothing to the rounded values.
struct TFrequencyGrid {
    std::vector<double> Frequencies;
    bool Even = false;
    long double First = 0;
    long double Step = 0;
};

// count frequencies first + k step (first > 0, step >= 0, count >= 1).
TFrequencyGrid EvenFrequencyGrid(long double first, long double step, std::size_t count);

// Positive frequencies in any order, sorted.
TFrequencyGrid ListedFrequencyGrid(std::vector<double> frequencies);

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
TFrequencyGrid AutoFrequencyGrid(std::span<const double> times, TAutoGridRule rule);
// Its count alone, as a double, which may exceed what any array holds: to weigh the grid's
// memory before making it.
double AutoFrequencyCount(std::span<const double> times, TAutoGridRule rule);

// The index of the grid frequency nearest to frequency (the lower of two equally near).
std::size_t NearestFrequencyIndex(const TFrequencyGrid& grid, double frequency);

} // namespace zeltrovan

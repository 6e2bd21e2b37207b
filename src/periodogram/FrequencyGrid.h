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

// The grid astropy's autofrequency rule gives the times (two or more, not all equal): a step of
// 1 / (samplesPerPeak baseline), from half a step up to nyquistFactor times the mean sampling's
// Nyquist frequency, count = 1 + round((f_max - f_min) / step).
struct TAutoGridRule {
    double SamplesPerPeak = 5;
    double NyquistFactor = 5;
};
TFrequencyGrid AutoFrequencyGrid(std::span<const double> times, TAutoGridRule rule);

// The index of the grid frequency nearest to frequency (the lower of two equally near).
std::size_t NearestFrequencyIndex(const TFrequencyGrid& grid, double frequency);

} // namespace zeltrovan

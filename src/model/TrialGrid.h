#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeltrovan {

// The trial points of a scan, ascending in frequency (cycles per unit of time), so descending in
// period, whichever method scans them. Periods[k] is the period every method prints for point k.
// An even grid keeps its frequencies in extended precision as one frequency held exactly, that
// of point Anchor, and the step to its neighbours: the sums along it can be carried from one
// frequency to the next, and a late time axis loses nothing to the rounded values.
struct TTrialGrid {
    std::vector<double> Periods;
    bool Even = false;
    std::size_t Anchor = 0;
    long double AnchorFrequency = 0;
    long double Step = 0;
};

// The frequency of point k in extended precision: on an even grid the anchor's plus or minus
// whole steps, on a listed one the reciprocal of its period.
long double TrialFrequency(const TTrialGrid& grid, std::size_t k);

// count periods from `from` to `to` (0 < from < to; count >= 1), evenly spaced in frequency
// and counted down from 1 / from: the ends are the periods given themselves, each other the
// extended reciprocal of its frequency rounded once. A single one is `from`.
TTrialGrid EvenFrequencyPeriods(double from, double to, std::uint32_t count);

// count frequencies first + k step counted up from first (first > 0, step >= 0, count >= 1),
// each period the extended reciprocal rounded once.
TTrialGrid EvenFrequencyGrid(long double first, long double step, std::size_t count);

// Positive periods in any order, sorted by frequency.
TTrialGrid ListedPeriods(std::vector<double> periods);

// The index of the point whose frequency is nearest to frequency (the lower of two equally
// near).
std::size_t NearestFrequencyIndex(const TTrialGrid& grid, double frequency);

} // namespace zeltrovan

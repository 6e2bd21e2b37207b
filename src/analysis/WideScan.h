#pragma once

#include "model/MessageSink.h"
#include "model/Outcome.h"
#include "model/WorkData.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zeltrovan {

// The trial periods of a wide scan, ascending. Where they come from evenly spaced
// frequencies, the frequency of period k is FirstFrequency - k * FrequencyStep (extended
// precision, before the period was rounded), which lets the scan take all of them by one
// non-uniform FFT.
struct TWidePeriods {
    std::vector<double> Periods;
    bool EvenFrequencies = false;
    long double FirstFrequency = 0;
    long double FrequencyStep = 0;
};

// count periods from `from` to `to` (0 < from < to; count >= 1), evenly spaced in frequency;
// a single one is `from`.
TWidePeriods EvenFrequencyPeriods(double from, double to, std::uint32_t count);

// Positive periods in any order, sorted.
TWidePeriods ListedPeriods(std::vector<double> periods);

// Per trial period the sums of w sin(6.28318 tn / T) and w cos(6.28318 tn / T) over the
// intervals of the scan (w = residual times the interval's length), from which the eight
// phases' correlation sums follow.
struct TWideSums {
    std::vector<double> Sin;
    std::vector<double> Cos;
};

// The sums on `threads` threads; the result does not depend on the number of threads.
// Evenly spaced frequencies go by the non-uniform FFT, within 1e-10 of the largest sum of the
// exact ones at the printed periods (EvenFrequencySums); listed periods, and even ones too far
// out for the transform's correction, term by term from exact sines, each period's sum over
// the intervals in one fixed order. Empty (no vectors) when the series lies outside the range
// where this agrees with the literal evaluation: non-finite values, weights near overflow,
// sine arguments of 2^50 or more.
std::optional<TWideSums> WideCorrelationSums(std::span<const double> times, std::span<const double> residuals,
                                             const TWidePeriods& periods, unsigned threads);

// Bytes a wide scan of `periods` periods takes for them in one file, besides the file's series:
// the periods and bars, the sums and their correction, and the transform's fine grid. About
// 140 a period (measured: 1.33 GB at its peak for 10^7 periods of a short series).
constexpr std::uint64_t WideScanBytes(std::size_t periods) noexcept {
    return 140 * static_cast<std::uint64_t>(periods);
}

// The spectrum action over the wide scan's periods instead of the 21 around a central
// period: the same checks, phases, best sums and amplitudes, into Series2.
TOutcome WideSpectrum(TWorkData& data, const TWidePeriods& periods, unsigned threads, TMessageSink& messages);

} // namespace zeltrovan

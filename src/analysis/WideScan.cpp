#include "analysis/WideScan.h"

#include "analysis/Amplitude.h"
#include "analysis/AnalysisMessages.h"
#include "analysis/LiteralScan.h"
#include "analysis/ScanTables.h"
#include "analysis/WideTransform.h"
#include "model/Cancel.h"
#include "model/FloatFaults.h"
#include "model/Parallel.h"
#include "numeric/Turns.h"
#include "numeric/UnwrittenVector.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfenv>
#include <cmath>

namespace zeltrovan {

namespace {

// Intervals a thread prepares at a time.
constexpr std::size_t ChunkIntervals = 1024;

constexpr long double LargestArgument = 0x1p50L;
constexpr long double LargestMagnitude = 0x1p900L;

// Per interval: its right end (the times themselves, from the second on) and its weight.
struct TIntervals {
    std::span<const double> Time;
    TUnwrittenVector<double> Weight;
};

// Whole turns LessTurns takes off exactly but for the rest of 2 pi.
constexpr long double ReducedTurnsBelow = 0x1p32L;

// The sine and cosine of the angle 6.28318 t f, taken in extended precision like the literal
// scan's and reduced by 2 pi there, then evaluated in double: far cheaper than the extended
// functions, and off by no more than a few units of 1e-16.
void ExactTurn(long double t, long double frequency, double& cosine, double& sine) {
    const long double angle = ScanTwoPi * t * frequency;
    const long double turns = WholeTurnsIn(angle);
    if (!(std::fabs(turns) < ReducedTurnsBelow)) {
        cosine = static_cast<double>(std::cos(angle));
        sine = static_cast<double>(std::sin(angle));
        return;
    }
    const auto reduced = static_cast<double>(LessTurns(angle, turns));
    cosine = std::cos(reduced);
    sine = std::sin(reduced);
}

// Runs work(first, last) over [0, count) in units of `unit` items, taken in turn by up to
// `threads` threads.
template <class TWork> void InParallel(std::size_t count, std::size_t unit, unsigned threads, TWork work) {
    const std::size_t units = (count + unit - 1) / unit;
    std::atomic<std::size_t> next{0};
    const auto parts =
        static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(units, 1)));
    RunJobs(parts, [&](unsigned) {
        for (std::size_t u; (u = next.fetch_add(1)) < units;) {
            CheckCancel();
            work(u * unit, std::min(count, (u + 1) * unit));
        }
    });
}

// Fills the per-interval values; false when the series lies outside the range where the
// transform and the exact sums agree with the literal evaluation.
bool PrepareIntervals(std::span<const double> times, std::span<const double> residuals,
                      const TTrialGrid& grid, unsigned threads, TIntervals& intervals) {
    const std::size_t count = ScanIntervalCount(times.size(), residuals.size());
    intervals.Time = times.subspan(1, count);
    intervals.Weight.resize(count);
    // The range is checked on the values as they are filled, each chunk's largest time and
    // total weight apart and then taken together in chunk order. The bounds lie far inside a
    // double's range, so sums that overflow one fail them as they would in extended precision.
    const std::size_t chunks = (count + ChunkIntervals - 1) / ChunkIntervals;
    // A product that overflows here belongs to values the literal path takes instead: its flag
    // must not outlive them.
    std::fexcept_t flags{};
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    std::vector<double> largestTimes(chunks, 0);
    std::vector<double> weights(chunks, 0);
    InParallel(count, ChunkIntervals, threads, [&](std::size_t first, std::size_t last) {
        double largestTime = 0;
        double weight = 0;
        for (std::size_t i = first; i < last; ++i) {
            const double tn = times[i + 1];
            intervals.Weight[i] = residuals[i + 1] * (tn - times[i]);
            largestTime = std::max(largestTime, std::fabs(tn));
            weight += std::fabs(intervals.Weight[i]);
        }
        largestTimes[first / ChunkIntervals] = largestTime;
        weights[first / ChunkIntervals] = weight;
    });
    long double largestTime = 0;
    long double weight = 0;
    for (std::size_t c = 0; c < chunks; ++c) {
        largestTime = std::max<long double>(largestTime, largestTimes[c]);
        weight += weights[c];
    }
    const long double highestFrequency = 1.0L / grid.Periods.back();
    if (!(largestTime < LargestMagnitude && weight < LargestMagnitude &&
          ScanTwoPi * largestTime * highestFrequency < LargestArgument)) {
        std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
        return false;
    }
    return true;
}

// The periods [first, last) each from exact sines: periods that are not evenly spaced.
void ExactUnit(const TIntervals& intervals, const TTrialGrid& grid, std::size_t first, std::size_t last,
               TWideSums& sums) {
    for (std::size_t k = first; k < last; ++k) {
        const long double frequency = 1.0L / grid.Periods[k];
        double sinSum = 0;
        double cosSum = 0;
        for (std::size_t i = 0; i < intervals.Time.size(); ++i) {
            double c = 0;
            double s = 0;
            ExactTurn(intervals.Time[i], frequency, c, s);
            sinSum += intervals.Weight[i] * s;
            cosSum += intervals.Weight[i] * c;
        }
        sums.Sin[k] = sinSum;
        sums.Cos[k] = cosSum;
    }
}

// The eight phases' sums of every period, term by term, 21 periods at a time.
std::vector<TPhaseSums> LiteralPhaseSums(std::span<const double> times, std::span<const double> residuals,
                                         const std::vector<double>& periods) {
    std::vector<TPhaseSums> sums(periods.size());
    for (std::size_t first = 0; first < periods.size(); first += TrialPeriodCount) {
        TTrialPeriods group{};
        for (std::size_t k = 0; k < TrialPeriodCount; ++k) {
            group[k] = periods[std::min(first + k, periods.size() - 1)];
        }
        const TCorrelationSums groupSums = LiteralCorrelationSums(times, residuals, group);
        for (std::size_t k = 0; k < TrialPeriodCount && first + k < periods.size(); ++k) {
            sums[first + k] = groupSums[k];
        }
    }
    return sums;
}

// Each period's best of the eight phases' sums, w sin(6.28318 tn / T + phase) summed, from the
// sine and cosine sums; into the sine sums' memory, which is the largest a scan holds.
std::vector<double> BestSums(TWideSums wide) {
    std::array<long double, PhaseCount> cosine;
    std::array<long double, PhaseCount> sine;
    for (std::size_t j = 0; j < PhaseCount; ++j) {
        cosine[j] = std::cos(static_cast<long double>(ScanPhases[j]));
        sine[j] = std::sin(static_cast<long double>(ScanPhases[j]));
    }
    for (std::size_t k = 0; k < wide.Sin.size(); ++k) {
        TPhaseSums sums;
        for (std::size_t j = 0; j < PhaseCount; ++j) {
            sums[j] = static_cast<double>(static_cast<long double>(wide.Sin[k]) * cosine[j] +
                                          static_cast<long double>(wide.Cos[k]) * sine[j]);
        }
        wide.Sin[k] = BestSum(sums);
    }
    return std::move(wide.Sin);
}

} // namespace

std::optional<TWideSums> WideCorrelationSums(std::span<const double> times, std::span<const double> residuals,
                                             const TTrialGrid& grid, unsigned threads) {
    const std::size_t count = grid.Periods.size();
    if (count == 0 || ScanIntervalCount(times.size(), residuals.size()) == 0) {
        return TWideSums{std::vector<double>(count, 0.0), std::vector<double>(count, 0.0)};
    }
    TIntervals intervals;
    if (!PrepareIntervals(times, residuals, grid, threads, intervals)) {
        return std::nullopt;
    }
    if (grid.Even) {
        if (std::optional<TWideSums> even =
                EvenFrequencySums(intervals.Time, intervals.Weight, grid, threads)) {
            return even;
        }
    }
    // Made only here: the transform's sums come in vectors of their own.
    TWideSums sums{std::vector<double>(count, 0.0), std::vector<double>(count, 0.0)};
    InParallel(count, 16, threads,
               [&](std::size_t first, std::size_t last) { ExactUnit(intervals, grid, first, last, sums); });
    return sums;
}

TOutcome WideSpectrum(TWorkData& data, const TTrialGrid& grid, unsigned threads, TMessageSink& messages) {
    if (!data.Series5.HoldsData()) {
        messages.ShowMessage(std::string(OffsetNotRemoved));
        return TOutcome::Stopped;
    }
    const auto times = data.Series5.XValues();
    const std::span<const double> residuals = data.State.Residuals;
    // The bars run by ascending period: the grid's points from its highest frequency down.
    // Reversed only once the sums are made, which hold the most memory while they are.
    const auto ascending = [&grid] {
        return std::vector<double>(grid.Periods.rbegin(), grid.Periods.rend());
    };
    if (std::optional<TWideSums> wide = WideCorrelationSums(times, residuals, grid, threads)) {
        std::vector<double> best = BestSums(std::move(*wide));
        std::reverse(best.begin(), best.end());
        FillSpectrumFromBest(data.Series2, data.Series1, ascending(), best);
    } else {
        const std::vector<double> periods = ascending();
        FillSpectrum(data.Series2, data.Series1, periods, LiteralPhaseSums(times, residuals, periods));
    }
    return TOutcome::Completed;
}

} // namespace zeltrovan

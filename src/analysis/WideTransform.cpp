#include "analysis/WideTransform.h"

#include "analysis/ScanTables.h"
#include "model/Parallel.h"
#include "nufft/NufftPlan.h"
#include "numeric/Turns.h"
#include "numeric/UnwrittenVector.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace zeltrovan {

namespace {

// The transform's accuracy, relative to the largest sum.
constexpr double Tolerance = 1e-12;
// The largest frequency shift times time from the epoch, in radians, under which the
// correction is left out, and over which its first order no longer suffices (the second
// is the square over 2).
constexpr double NegligibleShift = 1e-14;
constexpr double LargestShift = 1e-6;
// Periods and points a thread finishes at least.
constexpr std::size_t PeriodsPerThread = 1 << 14;
constexpr std::size_t PointsPerThread = 1 << 16;

} // namespace

std::optional<TWideSums> EvenFrequencySums(std::span<const double> time, std::span<const double> weight,
                                           const TTrialGrid& periods, unsigned threads) {
    const std::size_t count = periods.Periods.size();
    // The transform counts down from the highest frequency: its k is the grid's point top - k.
    const std::size_t top = count - 1;
    const auto [low, high] = std::minmax_element(time.begin(), time.end());
    // Times measured from the middle: the correction's lever, time - epoch, is half the span.
    const double epoch = *low + (*high - *low) / 2;
    const double lever = std::max(*high - epoch, epoch - *low);
    const long double omega0 = ScanTwoPi * TrialFrequency(periods, top);
    const long double domega = -ScanTwoPi * periods.Step;
    const TDoubleDouble firstTurns = TurnsOf(omega0);
    const TDoubleDouble stepTurns = TurnsOf(domega);
    const TDoubleDouble scanTurns = TurnsOf(ScanTwoPi);

    // Per period: the frequency at the printed period, in turns, and its shift from the grid.
    const unsigned periodThreads = ThreadsFor(count, PeriodsPerThread, threads);
    TUnwrittenVector<double> shift(count);
    ForEachPart(count, periodThreads, [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) {
            const TDoubleDouble printed = Quotient(scanTurns, periods.Periods[top - k]);
            const TDoubleDouble grid = Sum(firstTurns, Product(stepTurns, {static_cast<double>(k), 0}));
            const TDoubleDouble difference = Sum(printed, {-grid.Hi, -grid.Lo});
            shift[k] = TwoPi * (difference.Hi + difference.Lo);
        }
    });
    double largestShift = 0;
    for (const double s : shift) {
        largestShift = std::max(largestShift, std::fabs(s));
    }
    const double lean = largestShift * lever;
    if (!(lean <= LargestShift)) {
        return std::nullopt;
    }

    const TEvenGridPlan plan(omega0, domega, count, epoch, Tolerance, threads);
    const TEvenGridPlan::TPlacedTimes placed = plan.Place(time);
    std::vector<std::complex<double>> sums;
    std::vector<std::complex<double>> slopes;
    if (lean > NegligibleShift) {
        // The slopes ride along in the same spreading, which costs them little beside the sums.
        TUnwrittenVector<double> timed(time.size());
        ForEachPart(time.size(), ThreadsFor(time.size(), PointsPerThread, threads),
                    [&](std::size_t first, std::size_t last) {
                        for (std::size_t i = first; i < last; ++i) {
                            timed[i] = weight[i] * (time[i] - epoch);
                        }
                    });
        const std::span<const double> strengths[] = {weight, timed};
        auto together = plan.ExecuteTogether(placed, strengths);
        sums = std::move(together[0]);
        slopes = std::move(together[1]);
    } else {
        sums = plan.Execute(placed, weight);
    }

    TWideSums wide;
    wide.Sin.resize(count);
    wide.Cos.resize(count);
    const TDoubleDouble epochSplit = {epoch, 0};
    ForEachPart(count, periodThreads, [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) {
            std::complex<double> z = sums[k];
            if (!slopes.empty()) {
                z += std::complex<double>(-shift[k] * slopes[k].imag(), shift[k] * slopes[k].real());
            }
            // Back from the epoch: e^{i w_k epoch} at the printed period's frequency.
            const TDoubleDouble turns =
                Fraction(Product(Quotient(scanTurns, periods.Periods[top - k]), epochSplit));
            const TCosSin turn = CosSinOfTurns(turns.Hi + turns.Lo);
            wide.Cos[top - k] = z.real() * turn.Cos - z.imag() * turn.Sin;
            wide.Sin[top - k] = z.real() * turn.Sin + z.imag() * turn.Cos;
        }
    });
    return wide;
}

} // namespace zeltrovan

#include "analysis/WideTransform.h"

#include "analysis/ScanTables.h"
#include "model/Parallel.h"
#include "nufft/NufftPlan.h"
#include "numeric/Turns.h"
#include "numeric/UnwrittenVector.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <mutex>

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

    // Per period: the frequency at the printed period, in turns, and its shift from the grid;
    // made again where it is used rather than kept, a vector as long as the grid.
    const auto shiftAt = [&](std::size_t k) {
        const TDoubleDouble printed = Quotient(scanTurns, periods.Periods[top - k]);
        const TDoubleDouble grid = Sum(firstTurns, Product(stepTurns, {static_cast<double>(k), 0}));
        const TDoubleDouble difference = Sum(printed, {-grid.Hi, -grid.Lo});
        return TwoPi * (difference.Hi + difference.Lo);
    };
    const unsigned periodThreads = ThreadsFor(count, PeriodsPerThread, threads);
    std::mutex largestLock;
    double largestShift = 0;
    ForEachPart(count, periodThreads, [&](std::size_t first, std::size_t last) {
        double largest = 0;
        for (std::size_t k = first; k < last; ++k) {
            largest = std::max(largest, std::fabs(shiftAt(k)));
        }
        const std::lock_guard guard(largestLock);
        largestShift = std::max(largestShift, largest);
    });
    const double lean = largestShift * lever;
    if (!(lean <= LargestShift)) {
        return std::nullopt;
    }

    const TEvenGridPlan plan(omega0, domega, count, epoch, Tolerance, threads);
    const TEvenGridPlan::TPlacedTimes placed = plan.Place(time);
    TWideSums wide;
    wide.Sin.resize(count);
    wide.Cos.resize(count);
    const TDoubleDouble epochSplit = {epoch, 0};
    // Back from the epoch: e^{i w_k epoch} at the printed period's frequency.
    const auto fromEpoch = [&](std::size_t k, std::complex<double> z) {
        const TDoubleDouble turns =
            Fraction(Product(Quotient(scanTurns, periods.Periods[top - k]), epochSplit));
        const TCosSin turn = CosSinOfTurns(turns.Hi + turns.Lo);
        wide.Cos[top - k] = z.real() * turn.Cos - z.imag() * turn.Sin;
        wide.Sin[top - k] = z.real() * turn.Sin + z.imag() * turn.Cos;
    };
    if (!(lean > NegligibleShift)) {
        const TNufftType1Plan::TModeSink take[] = {
            [&](std::size_t first, std::span<const std::complex<double>> z) {
                for (std::size_t m = 0; m < z.size(); ++m) {
                    fromEpoch(first + m, z[m]);
                }
            }};
        const std::span<const double> strengths[] = {weight};
        plan.ExecuteInto(placed, strengths, take);
        return wide;
    }
    // The slopes ride along in the same spreading, which costs them little beside the sums.
    // The sums wait for them in the result's memory, their real parts as cosines and their
    // imaginary parts as sines: every sum is made before the first slope.
    TUnwrittenVector<double> timed(time.size());
    ForEachPart(time.size(), ThreadsFor(time.size(), PointsPerThread, threads),
                [&](std::size_t first, std::size_t last) {
                    for (std::size_t i = first; i < last; ++i) {
                        timed[i] = weight[i] * (time[i] - epoch);
                    }
                });
    const TNufftType1Plan::TModeSink take[] = {
        [&](std::size_t first, std::span<const std::complex<double>> sums) {
            for (std::size_t m = 0; m < sums.size(); ++m) {
                wide.Cos[top - (first + m)] = sums[m].real();
                wide.Sin[top - (first + m)] = sums[m].imag();
            }
        },
        [&](std::size_t first, std::span<const std::complex<double>> slopes) {
            for (std::size_t m = 0; m < slopes.size(); ++m) {
                const std::size_t k = first + m;
                const double shift = shiftAt(k);
                std::complex<double> z(wide.Cos[top - k], wide.Sin[top - k]);
                z += std::complex<double>(-shift * slopes[m].imag(), shift * slopes[m].real());
                fromEpoch(k, z);
            }
        }};
    const std::span<const double> strengths[] = {weight, timed};
    plan.ExecuteInto(placed, strengths, take);
    return wide;
}

} // namespace zeltrovan

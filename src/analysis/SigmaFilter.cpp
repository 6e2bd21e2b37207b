#include "analysis/Actions.h"
#include "analysis/AnalysisMessages.h"
#include "model/FloatFaults.h"

#include <cmath>
#include <span>

namespace zeltrovan {

namespace {

// (sum of v) / n with the sum taken in index order in extended precision.
long double Mean(std::span<const double> values) {
    long double sum = 0;
    for (const double v : values) {
        sum += v;
    }
    return sum / static_cast<long double>(values.size());
}

// Sample standard deviation (divisor n - 1, n >= 2) in a second pass over the deviations
// from the extended mean: never negative under the square root. For equal values v the
// stored mean m' (the double nearest the extended mean m) lies within 2 |v - m| of v, while
// the deviation is at least |v - m|: three deviations always cover it, so none is removed.
long double SampleStdDev(std::span<const double> values, long double mean) {
    long double squares = 0;
    for (const double v : values) {
        const long double deviation = v - mean;
        squares += deviation * deviation;
    }
    return std::sqrt(squares / static_cast<long double>(values.size() - 1));
}

} // namespace

TOutcome Button6Click(TWorkData& data, TMessageSink& messages) {
    TSeries& derivative = data.Series4;
    if (!derivative.HoldsData()) {
        messages.ShowMessage(std::string(DerivativeNotTakenForSigma));
        return TOutcome::Stopped;
    }
    const auto values = derivative.YValues();

    // Each value is checked before it is stored: a double that overflowed is never kept.
    ClearFloatFaults();
    const long double mean = Mean(values);
    const auto storedMean = static_cast<double>(mean);
    ThrowOnFloatFault();
    data.State.DerivMean = storedMean;
    const auto stdDev = static_cast<double>(SampleStdDev(values, mean));
    ThrowOnFloatFault();
    data.State.DerivStdDev = stdDev;

    // The limit is fixed before the pass: removing points changes neither mean nor deviation.
    const long double limit = 3.0L * static_cast<long double>(stdDev);
    const long double centre = storedMean;
    const std::size_t removed =
        derivative.DeleteWhereY([&](double y) { return !(limit >= std::fabs(y - centre)); });
    messages.ShowMessage(PointsRemovedMessage(removed));
    return TOutcome::Completed;
}

} // namespace zeltrovan

#include "analysis/Actions.h"
#include "analysis/AnalysisMessages.h"
#include "analysis/IndexParts.h"
#include "model/FloatFaults.h"
#include "numtext/GeneralFormat.h"

#include <cmath>

namespace zeltrovan {

namespace {

// Both differences in extended precision, the quotient rounded to a double. Differences of
// doubles in extended precision neither overflow nor vanish, so the only fault left is the
// rounding of the quotient.
double DifferenceQuotient(std::span<const double> x, std::span<const double> y, std::size_t i) {
    const long double rise = static_cast<long double>(y[i + 1]) - y[i];
    const long double run = static_cast<long double>(x[i + 1]) - x[i];
    return static_cast<double>(rise / run);
}

} // namespace

TOutcome Button5Click(TWorkData& data, char decimalSeparator, TMessageSink& messages) {
    const TSeries& function = data.Series1;
    if (!function.HoldsData()) {
        messages.ShowMessage(std::string(FileNotProcessed));
        return TOutcome::Stopped;
    }
    // A series that is refilled is emptied first, also when it holds a single point: that
    // point would otherwise stay among the new ones.
    data.Series4.Clear();
    data.Series5.Clear();

    const auto x = function.XValues();
    const auto y = function.YValues();
    const std::size_t intervals = x.size() - 1;
    // Each point sits at the left end of its interval, so Series4's abscissae are the first
    // ones of Series1, shared rather than copied. Each point depends on its interval alone, so
    // the parts may run on threads; the first interval with equal times or an overflowing
    // quotient ends the series where the serial walk would have stopped.
    const std::span<double> derivative = data.Series4.StartInOrderSharingX(function, intervals);
    const std::size_t end = FirstStopOfParts(intervals, [&](std::size_t i) {
        if (x[i] == x[i + 1]) {
            return false;
        }
        const double d = DifferenceQuotient(x, y, i);
        derivative[i] = d;
        return static_cast<bool>(std::isfinite(d));
    });
    // From the first stop on, the serial walk, which meets it again on this thread: its
    // message, or its fault with this thread's flags.
    data.Series4.Truncate(end);
    ClearFloatFaults();
    for (std::size_t i = end; i < intervals; ++i) {
        if (x[i] == x[i + 1]) {
            messages.ShowMessage(EqualTimesMessage(FormatGeneral(x[i], decimalSeparator)));
            return TOutcome::Stopped;
        }
        const double d = DifferenceQuotient(x, y, i);
        if (!std::isfinite(d)) {
            ThrowOnFloatFault();
        }
        data.Series4.Add(x[i], d);
    }
    return TOutcome::Completed;
}

} // namespace zeltrovan

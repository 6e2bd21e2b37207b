#include "analysis/Actions.h"
#include "analysis/AnalysisMessages.h"
#include "analysis/IndexParts.h"
#include "model/FloatFaults.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zeltrovan {

TOutcome Button7Click(TWorkData& data, TMessageSink& messages) {
    const TSeries& derivative = data.Series4;
    if (!derivative.HoldsData()) {
        messages.ShowMessage(std::string(DerivativeNotTakenForOffset));
        return TOutcome::Stopped;
    }
    TSeries& offsetFree = data.Series5;
    offsetFree.Clear();
    const auto x = derivative.XValues();
    const auto y = derivative.YValues();
    const std::size_t count = x.size();

    // Series5's abscissae are Series4's, shared rather than copied. Every residual depends on
    // its own point alone, so the parts may run on threads; the first residual that overflows
    // ends the series where the serial walk would have stopped.
    const long double mean = data.State.DerivMean;
    const std::span<double> shifted = offsetFree.StartInOrderSharingX(derivative, count);
    const std::size_t end = FirstStopOfParts(count, [&](std::size_t i) {
        const auto residual = static_cast<double>(y[i] - mean);
        shifted[i] = residual;
        return static_cast<bool>(std::isfinite(residual));
    });
    offsetFree.Truncate(end);
    if (end == count) {
        // The residuals are Series5's y values, shared: no second copy.
        data.State.Residuals = offsetFree.SharedYValues();
        return TOutcome::Completed;
    }

    // The walk from the first stop on writes the residuals one at a time over the earlier
    // ones, so what a fault leaves is the new values before it and the earlier ones after.
    std::vector<double> residuals(data.State.Residuals.begin(), data.State.Residuals.end());
    residuals.resize(count);
    const auto written = offsetFree.YValues();
    std::copy(written.begin(), written.end(), residuals.begin());
    try {
        // The fault flags of the threads are their own: the serial walk meets the overflow again.
        ClearFloatFaults();
        for (std::size_t i = end; i < count; ++i) {
            const auto residual = static_cast<double>(y[i] - mean);
            if (!std::isfinite(residual)) {
                ThrowOnFloatFault();
            }
            residuals[i] = residual;
            offsetFree.Add(x[i], residual);
        }
    } catch (...) {
        data.State.Residuals = TSharedDoubles(std::move(residuals));
        throw;
    }
    data.State.Residuals = TSharedDoubles(std::move(residuals));
    return TOutcome::Completed;
}

} // namespace zeltrovan

#include "analysis/Actions.h"
#include "analysis/AnalysisMessages.h"
#include "analysis/IndexParts.h"
#include "model/FloatFaults.h"
#include "model/HugePages.h"

#include <algorithm>
#include <cmath>

namespace zeltrovan {

TOutcome Button7Click(TWorkData& data, TMessageSink& messages) {
    const TSeries& derivative = data.Series4;
    if (!derivative.HoldsData()) {
        messages.ShowMessage(std::string(DerivativeNotTakenForOffset));
        return TOutcome::Stopped;
    }
    TSeries& offsetFree = data.Series5;
    std::vector<double>& residuals = data.State.Residuals;
    offsetFree.Clear();
    const auto x = derivative.XValues();
    const auto y = derivative.YValues();
    const std::size_t count = x.size();

    // Every residual depends on its own point alone, so the parts may run on threads; the
    // first residual that overflows ends the series where the serial walk would have stopped.
    const long double mean = data.State.DerivMean;
    const TSeries::TInOrderArrays shifted = offsetFree.StartInOrder(count, colours::Green);
    const std::size_t end = FirstStopOfParts(count, [&](std::size_t i) {
        const auto residual = static_cast<double>(y[i] - mean);
        shifted.X[i] = x[i];
        shifted.Y[i] = residual;
        return static_cast<bool>(std::isfinite(residual));
    });
    offsetFree.Truncate(end);
    const auto written = offsetFree.YValues();
    if (end == count) {
        // Copied into place without first filling the array with zeros; a new array gets
        // huge pages, as the series did.
        if (residuals.capacity() < count) {
            std::vector<double> fresh;
            fresh.reserve(count);
            AdviseHugePages(fresh.data(), count * sizeof(double));
            residuals = std::move(fresh);
        }
        residuals.assign(written.begin(), written.end());
        return TOutcome::Completed;
    }
    residuals.resize(count);
    std::copy(written.begin(), written.end(), residuals.begin());
    // The fault flags of the threads are their own: the serial walk meets the overflow again.
    ClearFloatFaults();
    for (std::size_t i = end; i < count; ++i) {
        const auto residual = static_cast<double>(y[i] - mean);
        if (!std::isfinite(residual)) {
            ThrowOnFloatFault();
        }
        residuals[i] = residual;
        offsetFree.Add(x[i], residual, colours::Green);
    }
    return TOutcome::Completed;
}

} // namespace zeltrovan

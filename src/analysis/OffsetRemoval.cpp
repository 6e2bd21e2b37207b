#include "analysis/Actions.h"
#include "analysis/AnalysisMessages.h"
#include "model/FloatFaults.h"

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
    residuals.resize(x.size());
    offsetFree.Reserve(x.size());

    const long double mean = data.State.DerivMean;
    ClearFloatFaults();
    for (std::size_t i = 0; i < x.size(); ++i) {
        const auto residual = static_cast<double>(y[i] - mean);
        // Only the rounding to a double can fault, and it leaves an infinity behind.
        if (!std::isfinite(residual)) {
            ThrowOnFloatFault();
        }
        residuals[i] = residual;
        offsetFree.Add(x[i], residual, colours::Green);
    }
    return TOutcome::Completed;
}

} // namespace zeltrovan

#include "analysis/Actions.h"
#include "analysis/AnalysisMessages.h"
#include "model/FloatFaults.h"
#include "numtext/GeneralFormat.h"

#include <cmath>

namespace zeltrovan {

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
    data.Series4.Reserve(x.size() - 1);
    ClearFloatFaults();
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        if (x[i] == x[i + 1]) {
            messages.ShowMessage(EqualTimesMessage(FormatGeneral(x[i], decimalSeparator)));
            return TOutcome::Stopped;
        }
        const long double rise = static_cast<long double>(y[i + 1]) - y[i];
        const long double run = static_cast<long double>(x[i + 1]) - x[i];
        const auto d = static_cast<double>(rise / run);
        // Differences of doubles in extended precision neither overflow nor vanish, so the
        // only fault left is the rounding of d to a double.
        if (!std::isfinite(d)) {
            ThrowOnFloatFault();
        }
        data.Series4.Add(x[i], d, colours::Blue);
    }
    return TOutcome::Completed;
}

} // namespace zeltrovan

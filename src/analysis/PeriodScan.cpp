#include "analysis/Actions.h"
#include "analysis/Amplitude.h"
#include "analysis/AnalysisMessages.h"
#include "analysis/FastScan.h"
#include "analysis/ScanTables.h"
#include "model/FloatFaults.h"
#include "numtext/NumberText.h"

namespace zeltrovan {

TOutcome Button4Click(TWorkData& data, std::string_view edit1, char decimalSeparator,
                      TMessageSink& messages) {
    const TParsed<double> centralPeriod = ParseFraction(edit1, decimalSeparator);
    if (!centralPeriod) {
        messages.ShowMessage(std::string(CentralPeriodFormatWrong));
        return TOutcome::Stopped;
    }
    if (!data.Series5.HoldsData()) {
        messages.ShowMessage(std::string(OffsetNotRemoved));
        return TOutcome::Stopped;
    }

    ClearFloatFaults();
    const TTrialPeriods periods = MakeTrialPeriods(centralPeriod.Value);
    ThrowOnFloatFault();
    // Series5 may hold a point more than Residuals after an offset removal that failed
    // part-way; the sums then stop where the residuals do.
    const TCorrelationSums sums = CorrelationSums(data.Series5.XValues(), data.State.Residuals, periods);

    TSeries& spectrum = data.Series2;
    spectrum.Clear();
    const TSeries& function = data.Series1;
    // The first point is read first: on an empty Series1 that is the index failure, before
    // the last index (Count() - 1) could wrap around.
    const double firstTime = function.X(0);
    const double lastTime = function.X(function.Count() - 1);
    ClearFloatFaults();
    const auto span = static_cast<double>(static_cast<long double>(lastTime) - firstTime);
    ThrowOnFloatFault();
    for (std::size_t k = 0; k < TrialPeriodCount; ++k) {
        const double amplitude = BarAmplitude(BestSum(sums[k]), periods[k], span);
        ThrowOnFloatFault();
        spectrum.Add(periods[k], amplitude, colours::Red);
    }
    return TOutcome::Completed;
}

} // namespace zeltrovan

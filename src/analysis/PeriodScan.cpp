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

    FillSpectrum(data.Series2, data.Series1, periods, sums);
    return TOutcome::Completed;
}

} // namespace zeltrovan

#include "batch/BoxSearchStep.h"

#include "batch/BoxTexts.h"
#include "batch/PeriodogramSteps.h"

#include <algorithm>

namespace zeltrovan::batch {

namespace {

// Whether a duration reaches the shortest period.
bool DurationTooLong(const std::vector<double>& durations, double shortestPeriod) {
    return !durations.empty() && !(*std::max_element(durations.begin(), durations.end()) < shortestPeriod);
}

// 1 / sigma^2 of each point unscaled, or empty without an error field: the depths' errors and
// the likelihood come from the weights' own size.
std::vector<double> InverseVariances(const TWorkData& data) {
    std::vector<double> weights(data.Errors.size());
    for (std::size_t j = 0; j < weights.size(); ++j) {
        weights[j] = 1 / (data.Errors[j] * data.Errors[j]);
    }
    return weights;
}

} // namespace

std::string SearchOptionsProblem(const TBatchOptions& options) {
    if (options.Method == TBatchMethod::Pdm && options.BinsPair) {
        return std::string(texts::BinsPairForPdm);
    }
    if (options.Method != TBatchMethod::Bls) {
        return {};
    }
    if (options.Scan && DurationTooLong(options.Box.Durations, options.Scan->From)) {
        return std::string(texts::DurationNotShorterThanPeriod);
    }
    if (!options.Scan && !options.ScanPeriodsFile && options.Box.Durations.empty()) {
        return std::string(texts::AutoScanNeedsDurations);
    }
    return {};
}

const TSeries* BoxSearchSpectrum(TWorkData& data, const TChainSettings& settings, TFileResult& result,
                                 TMessageSink& messages) {
    const TBatchOptions& options = settings.Options;
    const auto times = data.Series1.XValues();
    TBoxOptions box = options.Box;
    // Without --scan or --scan-periods the grid is the box search's automatic one.
    const bool automatic = settings.Grid == nullptr || options.AutoScan;
    const TTrialGrid grid = automatic ? BoxAutoGrid(times, box.Durations) : *settings.Grid;
    if (box.Durations.empty()) {
        box.Durations = DefaultBoxDurations(times, grid.Periods.back());
    }
    if (DurationTooLong(box.Durations, grid.Periods.back())) {
        messages.ShowMessage(std::string(texts::DurationNotShorterThanPeriod));
        return nullptr;
    }
    const std::vector<double> weights = InverseVariances(data);
    std::vector<TBoxFit> fits;
    const std::size_t count = settings.FindComponents ? options.Components : 1;
    result.Boxes =
        FindBoxes(times, data.Series1.YValues(), weights, box, grid, count, settings.Threads, &fits);
    std::vector<double> depths(fits.size());
    result.Power.resize(fits.size());
    for (std::size_t k = 0; k < fits.size(); ++k) {
        depths[k] = fits[k].Depth;
        result.Power[k] = fits[k].Power;
    }
    FillByPeriod(data.Series2, grid, depths);
    if (!result.Boxes.empty()) {
        result.Best = std::pair{result.Boxes.front().Period, result.Boxes.front().Fit.Depth};
    }
    // The automatic grid ends at half the span by its rule; a given one may reach beyond.
    if (!automatic && times.back() - times.front() < 2 * grid.Periods.front()) {
        result.Note = texts::FewerThanThreeTransits(grid.Periods.front());
    }
    return &data.Series2;
}

} // namespace zeltrovan::batch

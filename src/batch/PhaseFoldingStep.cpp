/*
 * Scans the trial periods with phase dispersion or conditional entropy, where the smallest
 * statistic marks the best period. The whole curve goes to Series2 and result.Power, the minimum
 * to result.Best, and phase dispersion alone also gets a significance and, on request, a
 * bootstrap.
 */
#include "batch/PhaseFoldingStep.h"

#include "batch/PeriodogramSteps.h"

#include <algorithm>

namespace zeltrovan::batch {

const TSeries* PhaseFoldingSpectrum(TWorkData& data, const TChainSettings& settings, TFileResult& result) {
    const TBatchOptions& options = settings.Options;
    const auto times = data.Series1.XValues();
    const auto values = data.Series1.YValues();
    const bool automatic = settings.Grid == nullptr || options.AutoScan;
    const TTrialGrid grid = automatic ? AutoScanGrid(options, times) : *settings.Grid;
    std::vector<double> statistic =
        options.Method == TBatchMethod::Pdm
            ? PhaseDispersion(times, values, grid, options.PhaseDispersion, settings.Threads)
            : ConditionalEntropy(times, values, grid, options.Entropy, settings.Threads);
    FillByPeriod(data.Series2, grid, statistic);
    // An empty curve has no minimum to index, so Best and the statistics are left as they were.
    if (!statistic.empty()) {
        // Of equal minima the first in the grid's order is taken.
        const std::size_t best = static_cast<std::size_t>(
            std::min_element(statistic.begin(), statistic.end()) - statistic.begin());
        result.Best = std::pair{grid.Periods[best], statistic[best]};
        result.Statistic = statistic[best];
        if (options.Method == TBatchMethod::Pdm) {
            result.StatisticFap =
                PhaseDispersionSignificance(times, values, grid.Periods[best], options.PhaseDispersion);
            if (options.Bootstrap > 0) {
                const TPhaseDispersionMethod method(options.PhaseDispersion);
                const auto scanner = method.Prepare(times, {}, grid, settings.Threads);
                // The bootstrap gets one minus the statistic, which turns the minimum into a peak:
                // 0.2 is passed as 0.8.
                result.StatisticBootstrap =
                    BootstrapFalseAlarm({method, *scanner, times, values, {}, grid}, 1 - statistic[best],
                                        {options.Bootstrap, options.Seed, settings.Threads});
            }
        }
    }
    // Moved last, since the steps above still read the statistic.
    result.Power = std::move(statistic);
    return &data.Series2;
}

} // namespace zeltrovan::batch

#include "batch/PeriodogramSteps.h"

#include "batch/BatchTexts.h"
#include "model/UsableMemory.h"
#include "periodogram/SamplingWindow.h"

#include <cstdint>
#include <limits>

namespace zeltrovan::batch {

namespace {

// The grid of --scan, --scan-periods or --scan auto, or fallback's when none was given; a grid
// made here is kept in made.
const TTrialGrid& ChosenGrid(const TChainSettings& settings, std::span<const double> times,
                             TTrialGrid (*fallback)(const TWorkData&, std::span<const double>),
                             const TWorkData& data, TTrialGrid& made) {
    const TBatchOptions& options = settings.Options;
    if (options.AutoScan) {
        return made = AutoScanGrid(options, times);
    }
    if (settings.Grid != nullptr) {
        return *settings.Grid;
    }
    return made = fallback(data, times);
}

TTrialGrid AutomaticGrid(const TWorkData&, std::span<const double> times) {
    return AutoFrequencyGrid(times, {});
}

TTrialGrid BarsGrid(const TWorkData& data, std::span<const double>) {
    const auto bars = data.Series2.XValues();
    return ListedPeriods(std::vector<double>(bars.begin(), bars.end()));
}

// The prewhitening the options ask for, from the periodogram's spectrum.
TPrewhitening Prewhiten(const TPeriodogram& periodogram, const TChainSettings& settings) {
    const TBatchOptions& options = settings.Options;
    TPrewhiteningOptions prewhitening;
    prewhitening.Components = options.Components;
    prewhitening.Bootstrap = {options.Bootstrap, options.Seed, settings.Threads};
    prewhitening.Threads = settings.Threads;
    return periodogram.Prewhiten(prewhitening);
}

// The rule of --scan auto[:S:Q], or the default one for the grids made without --scan.
TAutoGridRule AutoScanRule(const TBatchOptions& options) {
    TAutoGridRule rule = options.AutoScan.value_or(TAutoGridRule{});
    rule.Start = options.Method == TBatchMethod::Derivative ? TAutoGridStart::Span : TAutoGridStart::HalfStep;
    return rule;
}

} // namespace

void FillByPeriod(TSeries& series, const TTrialGrid& grid, std::span<const double> values) {
    series.Clear();
    for (std::size_t k = grid.Periods.size(); k-- > 0;) {
        series.Add(grid.Periods[k], values[k]);
    }
}

std::vector<double> Weights(const TWorkData& data) {
    std::vector<double> weights(data.Errors.size());
    for (std::size_t j = 0; j < weights.size(); ++j) {
        weights[j] = 1 / (data.Errors[j] * data.Errors[j]);
    }
    return weights;
}

bool WorksOnValues(const TBatchOptions& options) {
    return options.Stage == TBatchStage::Window ||
           (options.Stage == TBatchStage::Spectrum && options.Method != TBatchMethod::Derivative);
}

TTrialGrid AutoScanGrid(const TBatchOptions& options, std::span<const double> times) {
    return AutoFrequencyGrid(times, AutoScanRule(options));
}

std::string AutoGridMemoryProblem(const TChainSettings& settings, std::span<const double> times) {
    const TBatchOptions& options = settings.Options;
    if (!options.AutoScan && !(WorksOnValues(options) && settings.Grid == nullptr)) {
        return {};
    }
    const double need =
        AutoFrequencyCount(times, AutoScanRule(options)) * static_cast<double>(GridScanBytes(1));
    const std::uint64_t usable = UsableMemoryBytes();
    if (need <= static_cast<double>(usable)) {
        return {};
    }
    constexpr auto Largest = std::numeric_limits<std::uint64_t>::max();
    return texts::ScanNeedsMemory(
        need < static_cast<double>(Largest) ? static_cast<std::uint64_t>(need) : Largest, usable);
}

const TSeries* LombScargleSpectrum(TWorkData& data, const TChainSettings& settings, TFileResult& result) {
    TTrialGrid made;
    const TTrialGrid& grid = ChosenGrid(settings, data.Series1.XValues(), AutomaticGrid, data, made);
    const std::vector<double> weights = Weights(data);
    const TPeriodogram periodogram(TLombScargleMethod(), data.Series1.XValues(), data.Series1.YValues(),
                                   weights, grid, settings.Threads);
    if (settings.FindComponents) {
        result.Periodogram = Prewhiten(periodogram, settings);
    }
    const TSpectrum& spectrum = periodogram.Spectrum();
    FillByPeriod(data.Series2, grid, spectrum.Amplitude);
    const std::size_t best = spectrum.Best();
    result.Best = std::pair{grid.Periods[best], spectrum.Amplitude[best]};
    result.Power = spectrum.Power;
    return &data.Series2;
}

void DerivativePeriodogram(TWorkData& data, const TChainSettings& settings, TFileResult& result) {
    TTrialGrid made;
    const TTrialGrid& grid = ChosenGrid(settings, data.Series1.XValues(), BarsGrid, data, made);
    const std::vector<double> weights = Weights(data);
    const TPeriodogram periodogram(TDerivativeMethod(), data.Series1.XValues(), data.Series1.YValues(),
                                   weights, grid, settings.Threads);
    result.Periodogram = Prewhiten(periodogram, settings);
}

const TSeries* SamplingWindow(TWorkData& data, const TChainSettings& settings) {
    TTrialGrid made;
    const TTrialGrid& grid = ChosenGrid(settings, data.Series1.XValues(), AutomaticGrid, data, made);
    FillByPeriod(data.Series2, grid,
                 SpectralWindow(data.Series1.XValues(), Weights(data), grid, settings.Threads));
    return &data.Series2;
}

} // namespace zeltrovan::batch

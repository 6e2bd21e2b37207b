#include "batch/PeriodogramSteps.h"

#include "batch/BatchTexts.h"
#include "batch/OptionChecks.h"
#include "model/UsableMemory.h"
#include "periodogram/SamplingWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zeltrovan::batch {

namespace {

// The grid of --scan, --scan-periods or --scan auto; fallback when none was given.
TFrequencyGrid ChosenGrid(const TChainSettings& settings, std::span<const double> times,
                          TFrequencyGrid (*fallback)(const TWorkData&, std::span<const double>),
                          const TWorkData& data) {
    const TBatchOptions& options = settings.Options;
    if (options.AutoScan) {
        return AutoScanGrid(options, times);
    }
    if (settings.WidePeriods != nullptr) {
        const TWidePeriods& periods = *settings.WidePeriods;
        if (periods.EvenFrequencies) {
            // The wide scan counts down from its highest frequency; the grid counts up.
            const std::size_t count = periods.Periods.size();
            return EvenFrequencyGrid(periods.FirstFrequency -
                                         static_cast<long double>(count - 1) * periods.FrequencyStep,
                                     periods.FrequencyStep, count);
        }
        std::vector<double> frequencies;
        for (const double period : periods.Periods) {
            frequencies.push_back(1 / period);
        }
        return ListedFrequencyGrid(std::move(frequencies));
    }
    return fallback(data, times);
}

TFrequencyGrid AutomaticGrid(const TWorkData&, std::span<const double> times) {
    return AutoFrequencyGrid(times, {});
}

TFrequencyGrid BarsGrid(const TWorkData& data, std::span<const double>) {
    std::vector<double> frequencies;
    for (const double period : data.Series2.XValues()) {
        frequencies.push_back(1 / period);
    }
    return ListedFrequencyGrid(std::move(frequencies));
}

// Series2 from values on the grid's ascending frequencies: periods ascending.
void FillByPeriod(TSeries& series, const TFrequencyGrid& grid, std::span<const double> values) {
    series.Clear();
    for (std::size_t k = grid.Frequencies.size(); k-- > 0;) {
        series.Add(1 / grid.Frequencies[k], values[k]);
    }
}

// 1 / sigma^2 of each point, all times one factor, or empty without an error field. Every use
// of the weights gives the same for weights all scaled alike; the factor is the power of two
// that brings the smallest sigma to [1, 2), so any positive finite sigma has a weight where
// 1 / sigma^2 alone would overflow or vanish, and within those bounds the scaling is exact.
std::vector<double> Weights(const TWorkData& data) {
    if (data.Errors.empty()) {
        return {};
    }
    int exponent = 0;
    std::frexp(*std::ranges::min_element(data.Errors), &exponent);
    std::vector<double> weights(data.Errors.size());
    for (std::size_t j = 0; j < weights.size(); ++j) {
        const double scaled = std::ldexp(data.Errors[j], 1 - exponent);
        weights[j] = 1 / (scaled * scaled);
    }
    return weights;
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

bool WorksOnValues(const TBatchOptions& options) {
    return options.Stage == TBatchStage::Window ||
           (options.Stage == TBatchStage::Spectrum && options.Method == TBatchMethod::LombScargle);
}

TFrequencyGrid AutoScanGrid(const TBatchOptions& options, std::span<const double> times) {
    return AutoFrequencyGrid(times, AutoScanRule(options));
}

std::string AutoGridProblem(const TChainSettings& settings, std::span<const double> times) {
    const TBatchOptions& options = settings.Options;
    if (!options.AutoScan && !(WorksOnValues(options) && settings.WidePeriods == nullptr)) {
        return {};
    }
    const double need =
        AutoFrequencyCount(times, AutoScanRule(options)) * static_cast<double>(WideScanBytes(1));
    const std::uint64_t usable = UsableMemoryBytes();
    if (need > static_cast<double>(usable)) {
        constexpr auto Largest = std::numeric_limits<std::uint64_t>::max();
        return texts::ScanNeedsMemory(
            need < static_cast<double>(Largest) ? static_cast<std::uint64_t>(need) : Largest, usable);
    }
    // Made once more to be looked at: its ends are known only from the times' span and count.
    const TFrequencyGrid grid =
        options.AutoScan ? AutoScanGrid(options, times) : AutoFrequencyGrid(times, {});
    const double shortest = 1 / grid.Frequencies.back();
    const double longest = 1 / grid.Frequencies.front();
    if (!PeriodWithinBounds(shortest) || !PeriodWithinBounds(longest)) {
        return texts::AutoGridOutOfBounds(shortest, longest, PeriodBoundsText);
    }
    return {};
}

TWidePeriods AutoScanPeriods(const TBatchOptions& options, std::span<const double> times) {
    const TFrequencyGrid grid = AutoScanGrid(options, times);
    // The wide scan counts down from the grid's highest frequency.
    const std::size_t count = grid.Frequencies.size();
    TWidePeriods periods;
    periods.EvenFrequencies = true;
    periods.FirstFrequency = grid.First + static_cast<long double>(count - 1) * grid.Step;
    periods.FrequencyStep = grid.Step;
    periods.Periods.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        periods.Periods[k] = static_cast<double>(
            1 / (periods.FirstFrequency - static_cast<long double>(k) * periods.FrequencyStep));
    }
    return periods;
}

const TSeries* LombScargleSpectrum(TWorkData& data, const TChainSettings& settings, TFileResult& result) {
    const TFrequencyGrid grid = ChosenGrid(settings, data.Series1.XValues(), AutomaticGrid, data);
    const std::vector<double> weights = Weights(data);
    const TPeriodogram periodogram(TLombScargleMethod(), data.Series1.XValues(), data.Series1.YValues(),
                                   weights, grid, settings.Threads);
    if (settings.FindComponents) {
        result.Periodogram = Prewhiten(periodogram, settings);
    }
    const TSpectrum& spectrum = periodogram.Spectrum();
    FillByPeriod(data.Series2, grid, spectrum.Amplitude);
    const std::size_t best = spectrum.Best();
    result.Best = std::pair{1 / grid.Frequencies[best], spectrum.Amplitude[best]};
    result.Power = spectrum.Power;
    return &data.Series2;
}

void DerivativePeriodogram(TWorkData& data, const TChainSettings& settings, TFileResult& result) {
    const TFrequencyGrid grid = ChosenGrid(settings, data.Series1.XValues(), BarsGrid, data);
    const std::vector<double> weights = Weights(data);
    const TPeriodogram periodogram(TDerivativeMethod(), data.Series1.XValues(), data.Series1.YValues(),
                                   weights, grid, settings.Threads);
    result.Periodogram = Prewhiten(periodogram, settings);
}

const TSeries* SamplingWindow(TWorkData& data, const TChainSettings& settings) {
    const TFrequencyGrid grid = ChosenGrid(settings, data.Series1.XValues(), AutomaticGrid, data);
    FillByPeriod(data.Series2, grid,
                 SpectralWindow(data.Series1.XValues(), Weights(data), grid, settings.Threads));
    return &data.Series2;
}

} // namespace zeltrovan::batch

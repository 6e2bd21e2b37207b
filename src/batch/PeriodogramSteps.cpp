/*
 * Runs the periodogram steps of the batch chain on one file's points: spectrum, prewhitening,
 * folding and sampling window. The steps share a pattern: ChosenGrid picks the trial periods,
 * Weights turns the errors into weights, a method and its periodogram do the scan, and the outcome
 * goes into Series2 or the result. AutoGridProblem and BlockProblem test beforehand what depends
 * on the file's own times and point count. Grids run from the longest period to the shortest, and
 * FillByPeriod turns that round for Series2.
 */
#include "batch/PeriodogramSteps.h"

#include "batch/BatchTexts.h"
#include "batch/OptionChecks.h"
#include "batch/ScanBytes.h"
#include "model/UsableMemory.h"
#include "numeric/Turns.h"
#include "periodogram/Fold.h"
#include "periodogram/SamplingWindow.h"
#include "periodogram/ZechmeisterKurster.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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
    // The order sets what wins: --scan auto, then the settings' grid, then the fallback.
    if (options.AutoScan) {
        // The assignment yields made itself, so the reference returned lives as long as the
        // caller's variable; callers declare made ahead of the grid for that reason.
        return made = AutoScanGrid(options, times);
    }
    if (settings.Grid != nullptr) {
        return *settings.Grid;
    }
    return made = fallback(data, times);
}

TTrialGrid AutomaticGrid(const TWorkData&, std::span<const double> times) {
    return AutoFrequencyGrid(times, TAutoGridRule{});
}

// Takes the periods that the derivative chain's spectrum left in Series2, so it must run before
// anything refills that series. The values are copied, and the grid does not depend on Series2
// afterwards.
TTrialGrid BarsGrid(const TWorkData& data, std::span<const double>) {
    const auto bars = data.Series2.XValues();
    return ListedPeriods(std::vector<double>(bars.begin(), bars.end()));
}

// The prewhitening the options ask for, from the periodogram's spectrum.
TPrewhitening Prewhiten(const TPeriodogram& periodogram, const TChainSettings& settings) {
    const TBatchOptions& options = settings.Options;
    TPrewhiteningOptions prewhitening;
    prewhitening.Components = options.Components;
    // Assigning the braced list replaces the whole Bootstrap member, so Block has to be set after
    // it or it would be lost.
    prewhitening.Bootstrap = {options.Bootstrap, options.Seed, settings.Threads};
    prewhitening.Threads = settings.Threads;
    prewhitening.SnrHalfWidth = options.SnrWidth;
    prewhitening.Bootstrap.Block = options.Block.value_or(1);
    prewhitening.AutoBlock = options.AutoBlock;
    prewhitening.Epoch = options.Epoch;
    prewhitening.EpochAtMean = options.EpochAtMean;
    prewhitening.Baseline = {options.Detrend, options.SegmentGap};
    return periodogram.Prewhiten(prewhitening);
}

// The rule of --scan auto[:S:Q[:L]], or the default one for the grids made without --scan. The
// derivative method's grid never reaches beyond the span: its amplitudes grow with the period
// whatever the data hold (its correlation sums are multiplied by the trial period), so its best
// would be the longest period of any longer grid.
TAutoGridRule AutoScanRule(const TBatchOptions& options) {
    TAutoGridRule rule = options.AutoScan.value_or(TAutoGridRule{});
    if (options.Method == TBatchMethod::Derivative) {
        // Overrides the span count even when --scan auto gave one.
        rule.Spans = 1;
    }
    return rule;
}

} // namespace

// The result is either empty or as long as Errors, one weight for each point in the same order.
std::vector<double> Weights(const TWorkData& data) {
    if (data.Errors.empty()) {
        return {};
    }
    int exponent = 0;
    // frexp writes the smallest error as a fraction in [0.5, 1) times 2^exponent, so scaling by
    // 2^(1 - exponent) brings it to [1, 2). Errors 0.25 and 0.5 give exponent -1 and a factor of
    // 4: they become 1 and 2, with weights 1 and 0.25 in place of 16 and 4, in the same ratio.
    std::frexp(*std::ranges::min_element(data.Errors), &exponent);
    std::vector<double> weights(data.Errors.size());
    for (std::size_t j = 0; j < weights.size(); ++j) {
        const double scaled = std::ldexp(data.Errors[j], 1 - exponent);
        weights[j] = 1 / (scaled * scaled);
    }
    return weights;
}

void FillByPeriod(TSeries& series, const TTrialGrid& grid, std::span<const double> values) {
    series.Clear();
    // Walks the grid backwards, so periods 10, 5, 2 are added as 2, 5, 10. Testing before the
    // decrement keeps the unsigned index from wrapping and skips an empty grid. values must hold
    // an entry for each period.
    for (std::size_t k = grid.Periods.size(); k-- > 0;) {
        series.Add(grid.Periods[k], values[k]);
    }
}

bool WorksOnValues(const TBatchOptions& options) {
    return options.Stage == TBatchStage::Window || options.Stage == TBatchStage::Fold ||
           (options.Stage == TBatchStage::Spectrum && options.Method != TBatchMethod::Derivative);
}

TTrialGrid AutoScanGrid(const TBatchOptions& options, std::span<const double> times) {
    return AutoFrequencyGrid(times, AutoScanRule(options));
}

std::string AutoGridProblem(const TChainSettings& settings, std::span<const double> times) {
    const TBatchOptions& options = settings.Options;
    // A grid that does not come from the times needs no check here.
    if (!options.AutoScan && !(WorksOnValues(options) && settings.Grid == nullptr)) {
        return {};
    }
    // The count is worked out without making the grid, since a grid too large for memory could not
    // be made just to be measured.
    const double need =
        AutoFrequencyCount(times, AutoScanRule(options)) * static_cast<double>(ScanBytes(options, 1));
    const std::uint64_t usable = UsableMemoryBytes();
    if (need > static_cast<double>(usable)) {
        constexpr auto Largest = std::numeric_limits<std::uint64_t>::max();
        // The conversion to std::uint64_t is defined only below 2^64, so a larger need is shown as
        // the largest value.
        return texts::ScanNeedsMemory(
            need < static_cast<double>(Largest) ? static_cast<std::uint64_t>(need) : Largest, usable);
    }
    // Made once more to be looked at: its ends are known only from the times' span and count.
    const TTrialGrid grid = options.AutoScan ? AutoScanGrid(options, times) : AutoFrequencyGrid(times, {});
    // The last period is the shortest and the first the longest, so these two bound the rest.
    const double shortest = grid.Periods.back();
    const double longest = grid.Periods.front();
    if (!PeriodWithinBounds(shortest) || !PeriodWithinBounds(longest)) {
        return texts::AutoGridOutOfBounds(shortest, longest, PeriodBoundsText);
    }
    // The transform places each time's phase at the highest frequency below 2^50 cycles; a
    // tiny S with a large Q asks for more over a span of a few cycles.
    const auto [first, last] = std::minmax_element(times.begin(), times.end());
    // The iterators are read only when there are times; for an empty range they would point past
    // the end.
    const double span = times.empty() ? 0 : *last - *first;
    // span / shortest is the number of cycles at the highest frequency: a span of 100 and a
    // shortest period of 0.5 give 200. Written as a negated "less than" so that a NaN is refused
    // too.
    if (!(span / shortest < LargestTurns)) {
        return texts::AutoGridTooManyTurns(shortest, span);
    }
    return {};
}

std::string BlockProblem(const TChainSettings& settings, std::size_t points) {
    const std::optional<std::size_t>& block = settings.Options.Block;
    // The division drops the remainder: of 11 points half is 5, so a block of 5 passes and one of
    // 6 is refused.
    return block && *block > points / 2 ? texts::BlockAboveHalf(*block, points) : std::string();
}

const TSeries* LombScargleSpectrum(TWorkData& data, const TChainSettings& settings, TFileResult& result) {
    TTrialGrid made;
    const TTrialGrid& grid = ChosenGrid(settings, data.Series1.XValues(), AutomaticGrid, data, made);
    const std::vector<double> weights = Weights(data);
    const TLombScargleMethod method(settings.Options.Terms.value_or(1));
    const TPeriodogram periodogram(method, data.Series1.XValues(), data.Series1.YValues(), weights, grid,
                                   settings.Threads);
    // Prewhitening uses the periodogram already made, so the scan is not set up again for it.
    if (settings.FindComponents) {
        result.Periodogram = Prewhiten(periodogram, settings);
    }
    const TSpectrum& spectrum = periodogram.Spectrum();
    FillByPeriod(data.Series2, grid, spectrum.Amplitude);
    // Best gives an index in the grid's order, which fits Periods and Amplitude but not the
    // reversed Series2.
    const std::size_t best = spectrum.Best();
    result.Best = std::pair{grid.Periods[best], spectrum.Amplitude[best]};
    // Copied, because Spectrum is held by a const reference; the powers stay in the grid's order.
    result.Power = spectrum.Power;
    return &data.Series2;
}

void DerivativePeriodogram(TWorkData& data, const TChainSettings& settings, TFileResult& result) {
    TTrialGrid made;
    // The fallback reads Series2, so the chain's spectrum must still be there. This step writes
    // only result.Periodogram and leaves the series as they are.
    const TTrialGrid& grid = ChosenGrid(settings, data.Series1.XValues(), BarsGrid, data, made);
    const std::vector<double> weights = Weights(data);
    const TDerivativeMethod method;
    const TPeriodogram periodogram(method, data.Series1.XValues(), data.Series1.YValues(), weights, grid,
                                   settings.Threads);
    result.Periodogram = Prewhiten(periodogram, settings);
}

// Gets a frequency, an offset and a shape by one of two ways, then folds with them. An empty shape
// after the first part means that the harmonics are still to be fitted at the frequency chosen.
const TSeries* FoldedPoints(TWorkData& data, const TChainSettings& settings, TFileResult& result) {
    const TBatchOptions& options = settings.Options;
    const unsigned terms = options.Terms.value_or(1);
    const auto times = data.Series1.XValues();
    const auto values = data.Series1.YValues();
    const std::vector<double> weights = Weights(data);
    double frequency = 0;
    double offset = 0;
    std::vector<TSineComponent> shape;
    if (options.PeriodGiven) {
        std::string text = options.Edit1;
        // from_chars reads only a point as the decimal mark. With ',' as the separator, "2,5"
        // becomes "2.5" and the frequency 0.4; a negative period folds like its positive one.
        std::replace(text.begin(), text.end(), options.DecimalSeparator, '.');
        double period = 0;
        std::from_chars(text.data(), text.data() + text.size(), period);
        frequency = 1 / std::fabs(period);
    } else {
        TTrialGrid made;
        const TTrialGrid& grid = ChosenGrid(settings, times, AutomaticGrid, data, made);
        const TLombScargleMethod method(terms);
        const TPeriodogram periodogram(method, times, values, weights, grid, settings.Threads);
        TPrewhiteningOptions one;
        one.Threads = settings.Threads;
        const TPrewhitening found = periodogram.Prewhiten(one);
        const TFoundComponent& best = found.Components.front();
        // Stands in case the refit does not converge; the shape then stays empty and is fitted
        // linearly at this frequency below.
        frequency = best.GridFrequency;
        if (found.Converged) {
            frequency = best.Fit.Frequency;
            offset = found.Offset;
            // With one term the fitted sine is the whole shape; with more, the component's
            // harmonics are.
            shape = terms > 1 ? best.Harmonics : std::vector<TSineComponent>{best.Fit};
        }
    }
    if (shape.empty()) {
        shape = LinearHarmonics(times, values, weights, frequency, terms);
        // The least-squares offset: the weighted mean of what the harmonics leave.
        const TUnwrittenVector<double> normalised = NormalisedWeights(weights, times.size());
        // Summed in long double to lose less to rounding when many terms of either sign are added.
        long double mean = 0;
        for (std::size_t j = 0; j < times.size(); ++j) {
            mean += static_cast<long double>(normalised[j]) *
                    (values[j] - static_cast<long double>(ShapeAt(times[j], 0, shape)));
        }
        offset = static_cast<double>(mean);
    }
    TFolded folded = FoldAt(times, values, frequency, offset, shape);
    // Cleared after the fold is worked out and before the append, so that nothing of an earlier
    // spectrum stays. AppendInOrder relies on FoldAt having put the points in order of phase.
    data.Series2.Clear();
    data.Series2.AppendInOrder(folded.Phase, folded.Value);
    result.Model = std::move(folded.Model);
    return &data.Series2;
}

// Uses the times and weights alone; the values of Series1 play no part.
const TSeries* SamplingWindow(TWorkData& data, const TChainSettings& settings) {
    TTrialGrid made;
    const TTrialGrid& grid = ChosenGrid(settings, data.Series1.XValues(), AutomaticGrid, data, made);
    FillByPeriod(data.Series2, grid,
                 SpectralWindow(data.Series1.XValues(), Weights(data), grid, settings.Threads));
    return &data.Series2;
}

} // namespace zeltrovan::batch

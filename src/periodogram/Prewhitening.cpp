#include "periodogram/Prewhitening.h"

#include "model/Cancel.h"
#include "periodogram/AutoGrid.h"
#include "periodogram/Baluev.h"
#include "periodogram/Baseline.h"
#include "periodogram/Breger.h"
#include "periodogram/Relations.h"
#include "periodogram/Subharmonics.h"
#include "periodogram/ZechmeisterKurster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace zeltrovan {

TPeriodogram::TPeriodogram(const TScanMethod& method, std::span<const double> times,
                           std::span<const double> values, std::span<const double> weights,
                           const TTrialGrid& grid, unsigned threads)
    : FMethod(method), FHasPower(method.HasPower()), FHarmonics(method.Harmonics()), FTimes(times),
      FValues(values), FWeights(weights), FGrid(grid),
      FScanner(method.Prepare(times, weights, grid, threads)), FSpectrum(FScanner->Scan(values, threads)) {}

namespace {

constexpr double SignificantFap = 0.01;
constexpr double SignificantSnr = 4;
// Points per fitted parameter below which a fit's significance means nothing.
constexpr std::size_t FewestPointsPerParameter = 5;
// The derivative method's default grid, 0.80 to 1.20 times the central period: a wider one on
// uneven sampling lets its interval weighting make amplitudes many times the truth.
constexpr double DerivativeGridRatio = 1.2 / 0.8;
constexpr double DerivativeIntervalSpread = 0.1;
// Passes of sines and baseline in turn, and the change of the baseline, relative to the
// largest value, at which it has settled.
constexpr int MostBackfits = 100;
constexpr double BackfitSettled = 1e-10;
constexpr double NoiseBandPeakWidths = 3;

void Subtract(std::span<const double> times, const TSineComponent& sine, std::vector<double>& values) {
    constexpr long double TwoPi = 2 * std::numbers::pi_v<long double>;
    for (std::size_t j = 0; j < values.size(); ++j) {
        const long double cycles = static_cast<long double>(sine.Frequency) * times[j];
        values[j] -= static_cast<double>(sine.Amplitude * std::sin(TwoPi * (cycles - std::floor(cycles)) +
                                                                   static_cast<long double>(sine.Phase)));
    }
}

// The flags that follow from the sampling, the grid and the method alone.
TComponentFlags SamplingFlags(std::span<const double> times, const TTrialGrid& grid, bool hasPower) {
    TComponentFlags flags;
    flags.Set(TComponentFlag::EvenCadence, EvenCadenceStep(times).has_value());
    const auto [shortest, longest] = std::minmax_element(grid.Periods.begin(), grid.Periods.end());
    flags.Set(TComponentFlag::UnevenDerivative,
              !hasPower && *longest > DerivativeGridRatio * *shortest &&
                  LargestIntervalDeparture(times) > DerivativeIntervalSpread);
    return flags;
}

// The phases a whole number of cycles from t = 0 moved to the epoch, in extended precision.
double PhaseMoved(const TSineComponent& sine, double epoch) {
    constexpr long double TwoPi = 2 * std::numbers::pi_v<long double>;
    const long double cycles = static_cast<long double>(sine.Frequency) * epoch;
    const long double moved = sine.Phase + TwoPi * (cycles - std::floor(cycles));
    return static_cast<double>(moved - TwoPi * std::floor(moved / TwoPi));
}

// The k-th fitted component's fit and errors, with its harmonics where there are several.
void TakeFit(const TSineFit& fit, std::size_t k, unsigned harmonics, TFoundComponent& component) {
    const auto first = static_cast<std::ptrdiff_t>(k * harmonics);
    component.Fit = fit.Components[k * harmonics];
    component.Error = fit.Errors[k * harmonics];
    if (harmonics > 1) {
        component.Harmonics.assign(fit.Components.begin() + first,
                                   fit.Components.begin() + first + harmonics);
        component.HarmonicErrors.assign(fit.Errors.begin() + first, fit.Errors.begin() + first + harmonics);
        component.PeakToPeak = PeakToPeak(component.Harmonics);
    }
}

// What a component's least-squares errors are multiplied by under coloured noise: a sine's
// errors grow with the noise's spectral density at its frequency (Hannan, J. Appl. Prob. 10
// (1973) 510), not with the correlation at lag zero that the runs and beta see, so a short
// period in slow noise keeps nearly white errors and a long one gets more. The density is the
// residuals' median amplitude about the frequency over white noise's, sqrt(2 ln 2) times the
// amplitude's white error; never below 1, so white noise keeps its errors. The band reaches
// from one peak width, inside which the fit left a hole, to three: red noise's spectrum
// changes within a few, and a wider band reads a long period's noise from the shorter
// periods' weaker one (coverage 41 % instead of 60 % for a period of 90 in noise of tau = 20).
double SpectralErrorFactor(const TFoundComponent& component, double peakWidth, const TTrialGrid& grid,
                           std::span<const double> residualAmplitudes) {
    const double white = std::sqrt(2 * std::numbers::ln2) * component.Error.Amplitude;
    if (!(white > 0)) {
        return 1;
    }
    const double local = LocalMedianAmplitude(component.Fit.Frequency, NoiseBandPeakWidths * peakWidth,
                                              peakWidth, grid, residualAmplitudes);
    return std::max(1.0, local / white);
}

} // namespace

void TPeriodogram::PhasesAt(double epoch, std::span<const double> target,
                            std::span<const TSineComponent> fitted, std::span<const std::size_t> fittedAt,
                            unsigned threads, TPrewhitening& result) const {
    // The same fit on times counted from the epoch: its phases and their errors are those at
    // the epoch, with the covariance of frequency and phase taken into account.
    std::vector<double> shifted(FTimes.size());
    for (std::size_t j = 0; j < shifted.size(); ++j) {
        shifted[j] = FTimes[j] - epoch;
    }
    std::vector<TSineComponent> start(fitted.begin(), fitted.end());
    for (TSineComponent& sine : start) {
        sine.Phase = PhaseMoved(sine, epoch);
    }
    const TSineFit fit = FitSines(shifted, target, FWeights, start, FHarmonics, threads);
    if (!fit.Converged || fit.Components.size() != fittedAt.size() * FHarmonics) {
        return;
    }
    for (TFoundComponent& component : result.Components) {
        component.Fit.Phase = PhaseMoved(component.Fit, epoch);
    }
    for (std::size_t k = 0; k < fittedAt.size(); ++k) {
        TakeFit(fit, k, FHarmonics, result.Components[fittedAt[k]]);
    }
    result.Epoch = epoch;
}

bool Significant(const TFoundComponent& component) {
    const std::optional<double>& fap = component.FapBootstrap ? component.FapBootstrap : component.Fap;
    return fap && *fap < SignificantFap && component.Snr && *component.Snr >= SignificantSnr &&
           !component.Flags.VoidFap();
}

TPrewhitening TPeriodogram::Prewhiten(const TPrewhiteningOptions& options) const {
    TPrewhitening result;
    result.Converged = true;
    const long double D_t = WeightedVariance(FTimes, NormalisedWeights(FWeights, FTimes.size()));
    const auto [first, last] = std::minmax_element(FTimes.begin(), FTimes.end());
    const double span = *last - *first;
    const TComponentFlags sampling = SamplingFlags(FTimes, FGrid, !FSpectrum.Power.empty());
    // The points the longest fitted period spans on the mean sampling, the span at most.
    const auto periodPoints = [&](std::span<const TSineComponent> components) {
        double lowest = std::numeric_limits<double>::infinity();
        for (const TSineComponent& c : components) {
            lowest = std::min(lowest, c.Frequency);
        }
        return static_cast<std::size_t>(static_cast<double>(FTimes.size()) /
                                        (std::max(lowest, 1 / span) * span));
    };
    const double snrHalfWidth = options.SnrHalfWidth.value_or(BregerBandPeakWidths / span);
    // The values less every frozen component, which the joint fits work on.
    std::vector<double> target(FValues.begin(), FValues.end());
    std::vector<double> residuals = target;
    // The spectrum the next peak is taken from: the values' own until residuals are scanned,
    // read where it is rather than copied.
    std::optional<TSpectrum> rescanned;
    const TSpectrum* spectrum = &FSpectrum;
    // The trend and zero points, removed before every scan and refitted with the sines.
    const TBaseline baseline(FTimes, FWeights, options.Baseline);
    std::vector<double> trend(target.size(), 0.0);
    if (!baseline.Empty()) {
        trend = baseline.Fit(target);
        for (std::size_t j = 0; j < residuals.size(); ++j) {
            residuals[j] = target[j] - trend[j];
        }
        spectrum = &rescanned.emplace(FScanner->Scan(residuals, options.Threads));
    }
    const auto lessTrend = [&] {
        std::vector<double> adjusted(target.size());
        for (std::size_t j = 0; j < adjusted.size(); ++j) {
            adjusted[j] = target[j] - trend[j];
        }
        return adjusted;
    };
    // The sines and the baseline fitted in turn until the baseline settles, which reaches their
    // joint least-squares fit; the sines alone without a baseline.
    const auto fitJointly = [&](std::span<const TSineComponent> from) {
        std::vector<TSineComponent> current(from.begin(), from.end());
        for (int pass = 0;; ++pass) {
            const std::vector<double> adjusted = lessTrend();
            TSineFit fit = FitSines(FTimes, adjusted, FWeights, current, FHarmonics, options.Threads);
            if (baseline.Empty() || !fit.Converged || pass == MostBackfits) {
                return fit;
            }
            std::vector<double> lessSines(target.size());
            double size = 0;
            for (std::size_t j = 0; j < lessSines.size(); ++j) {
                lessSines[j] = target[j] - (adjusted[j] - fit.Residuals[j]);
                size = std::max(size, std::fabs(target[j]));
            }
            std::vector<double> next = baseline.Fit(lessSines);
            double change = 0;
            for (std::size_t j = 0; j < next.size(); ++j) {
                change = std::max(change, std::fabs(next[j] - trend[j]));
            }
            trend = std::move(next);
            current = fit.Components;
            if (change <= BackfitSettled * size) {
                return FitSines(FTimes, lessTrend(), FWeights, current, FHarmonics, options.Threads);
            }
        }
    };
    // The fitted components and where each stands among those found.
    std::vector<TSineComponent> fitted;
    std::vector<std::size_t> fittedAt;
    const bool bootstrapped = options.Bootstrap.Resamples > 0;
    for (std::size_t round = 0; round < options.Components; ++round) {
        CheckCancel();
        const std::size_t best =
            ShapeFundamental(*spectrum, FGrid, spectrum->Best(), FTimes, residuals, FWeights, FHarmonics);
        TFoundComponent found;
        found.Flags = sampling;
        found.GridPeriod = FGrid.Periods[best];
        found.GridFrequency = static_cast<double>(TrialFrequency(FGrid, best));
        found.GridAmplitude = spectrum->Amplitude[best];
        found.Flags.Set(TComponentFlag::EdgeOfGrid, best == 0 || best + 1 == FGrid.Periods.size());
        found.Flags.Set(TComponentFlag::BeyondSpan, found.GridPeriod > span);
        found.Flags.Set(TComponentFlag::FewPoints,
                        FTimes.size() < FewestPointsPerParameter * (1 + (1 + 2 * FHarmonics) * (round + 1)));
        if (!spectrum->Power.empty()) {
            found.Power = std::min(spectrum->Power[best], 1.0);
        }
        if (FHasPower) {
            found.Fap = BaluevFalseAlarmProbability(
                *found.Power, FTimes.size(),
                static_cast<double>(TrialFrequency(FGrid, FGrid.Periods.size() - 1)), D_t);
            if (round > 0 && !bootstrapped && *found.Fap >= options.FapLimit) {
                result.Stop = TPrewhiteningStop::NoiseByFap;
                break;
            }
        }
        // Kept to undo this round's changes should its bootstrap call the peak noise.
        const std::vector<double> targetBefore = bootstrapped ? target : std::vector<double>();
        const std::vector<double> trendBefore = bootstrapped ? trend : std::vector<double>();
        std::vector<TSineComponent> start = fitted;
        const std::vector<TSineComponent> shape =
            LinearHarmonics(FTimes, residuals, FWeights, found.GridFrequency, FHarmonics);
        const TSineComponent candidate = shape.front();
        start.insert(start.end(), shape.begin(), shape.end());
        TSineFit fit = fitJointly(start);
        const bool frozen = !fit.Converged;
        if (frozen) {
            // Kept at its grid values, so that the rest of the run still sees it removed.
            for (const TSineComponent& sine : shape) {
                Subtract(FTimes, sine, target);
            }
            fit = fitJointly(fitted);
            found.Flags.Set(TComponentFlag::NotConverged);
            found.Fit = candidate;
            if (FHarmonics > 1) {
                found.Harmonics = shape;
                found.HarmonicErrors.assign(shape.size(), TSineComponent{});
                found.PeakToPeak = PeakToPeak(shape);
            }
            result.Converged = false;
        }
        TSpectrum after = FScanner->Scan(fit.Residuals, options.Threads);
        // Nothing left in the residuals is noise too, though its S/N is 0 / 0.
        if (round > 0 &&
            (!(candidate.Amplitude > 0) ||
             (!FHasPower && BregerSignalToNoise(candidate.Amplitude, candidate.Frequency, snrHalfWidth, FGrid,
                                                after.Amplitude) < options.SnrLimit))) {
            result.Stop = TPrewhiteningStop::NoiseBySnr;
            break;
        }
        if (bootstrapped) {
            TBootstrapOptions bootstrap = options.Bootstrap;
            if (options.AutoBlock) {
                bootstrap.Block = AutoBlock(
                    NoiseColour(fit.Residuals, FWeights, periodPoints(fit.Components)), FTimes.size());
            }
            found.FapBootstrap = BootstrapFalseAlarm({FMethod, *FScanner, FTimes, residuals, FWeights, FGrid},
                                                     spectrum->Score(best), bootstrap);
            // Where asked, the bootstrap judges a later peak: it holds where the noise is red.
            if (round > 0 && FHasPower && *found.FapBootstrap >= options.FapLimit) {
                target = targetBefore;
                trend = trendBefore;
                result.Stop = TPrewhiteningStop::NoiseByFap;
                break;
            }
        }
        if (!frozen) {
            fittedAt.push_back(result.Components.size());
        }
        result.Components.push_back(found);
        if (!fit.Converged) {
            // Even the components before it no longer settle without it: they keep their last fit.
            result.Stop = TPrewhiteningStop::NotConverged;
            break;
        }
        for (std::size_t k = 0; k < fittedAt.size(); ++k) {
            TakeFit(fit, k, FHarmonics, result.Components[fittedAt[k]]);
        }
        result.Offset = fit.Offset;
        result.OffsetError = fit.OffsetError;
        fitted = fit.Components;
        residuals = std::move(fit.Residuals);
        spectrum = &rescanned.emplace(std::move(after));
    }
    const double epoch =
        options.EpochAtMean
            ? static_cast<double>(WeightedMean(FTimes, NormalisedWeights(FWeights, FTimes.size())))
            : options.Epoch;
    if (epoch != 0) {
        PhasesAt(epoch, lessTrend(), fitted, fittedAt, options.Threads, result);
    }
    result.Noise = NoiseColour(residuals, FWeights, periodPoints(fitted));
    const bool red = IsRed(result.Noise, FTimes.size());
    std::vector<double> earlier;
    for (TFoundComponent& component : result.Components) {
        const double errorFactor = FMethod.SineAmplitudes()
                                       ? SpectralErrorFactor(component, 1 / span, FGrid, spectrum->Amplitude)
                                       : ErrorFactor(result.Noise);
        component.ErrorWhite = component.Error;
        component.Error = {component.Error.Frequency * errorFactor, component.Error.Amplitude * errorFactor,
                           component.Error.Phase * errorFactor};
        component.Flags.Set(TComponentFlag::RedNoise, red);
        // The refit may carry a peak at the span to a longer period still.
        component.Flags.Set(TComponentFlag::BeyondSpan, component.Fit.Frequency * span < 1);
        for (TSineComponent& error : component.HarmonicErrors) {
            error = {error.Frequency * errorFactor, error.Amplitude * errorFactor, error.Phase * errorFactor};
        }
        component.Relation = FrequencyRelation(earlier, component.Fit.Frequency, 1 / span);
        earlier.push_back(component.Fit.Frequency);
        if (component.Flags.Has(TComponentFlag::FewPoints)) {
            component.Fap.reset();
            continue;
        }
        component.Snr = BregerSignalToNoise(component.Fit.Amplitude, component.Fit.Frequency, snrHalfWidth,
                                            FGrid, spectrum->Amplitude);
        component.SnrMedian = MedianSignalToNoise(component.Fit.Amplitude, component.Fit.Frequency,
                                                  snrHalfWidth, 1 / span, FGrid, spectrum->Amplitude);
    }
    return result;
}

} // namespace zeltrovan

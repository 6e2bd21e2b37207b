#include "periodogram/Prewhitening.h"

#include "periodogram/Baluev.h"
#include "periodogram/Breger.h"
#include "periodogram/Relations.h"
#include "periodogram/Subharmonics.h"
#include "periodogram/ZechmeisterKurster.h"

#include <algorithm>

namespace zeltrovan {

TPeriodogram::TPeriodogram(const TScanMethod& method, std::span<const double> times,
                           std::span<const double> values, std::span<const double> weights,
                           const TTrialGrid& grid, unsigned threads)
    : FHasPower(method.HasPower()), FHarmonics(method.Harmonics()), FTimes(times), FValues(values),
      FWeights(weights), FGrid(grid), FScanner(method.Prepare(times, weights, grid, threads)),
      FSpectrum(FScanner->Scan(values, threads)) {}

TPrewhitening TPeriodogram::Prewhiten(const TPrewhiteningOptions& options) const {
    TPrewhitening result;
    const long double D_t = WeightedVariance(FTimes, NormalisedWeights(FWeights, FTimes.size()));
    std::vector<double> residuals(FValues.begin(), FValues.end());
    TSpectrum spectrum = FSpectrum;
    std::vector<TSineComponent> accepted;
    for (std::size_t round = 0; round < options.Components; ++round) {
        const std::size_t best =
            ShapeFundamental(spectrum, FGrid, spectrum.Best(), FTimes, residuals, FWeights, FHarmonics);
        TFoundComponent found;
        found.GridPeriod = FGrid.Periods[best];
        found.GridFrequency = static_cast<double>(TrialFrequency(FGrid, best));
        found.GridAmplitude = spectrum.Amplitude[best];
        if (!spectrum.Power.empty()) {
            found.Power = spectrum.Power[best];
        }
        if (FHasPower) {
            found.Fap = BaluevFalseAlarmProbability(
                *found.Power, FTimes.size(),
                static_cast<double>(TrialFrequency(FGrid, FGrid.Periods.size() - 1)), D_t);
            if (round > 0 && *found.Fap >= options.FapLimit) {
                result.Stop = TPrewhiteningStop::NoiseByFap;
                break;
            }
        }
        std::vector<TSineComponent> start = accepted;
        const std::vector<TSineComponent> shape =
            LinearHarmonics(FTimes, residuals, FWeights, found.GridFrequency, FHarmonics);
        const TSineComponent& candidate = shape.front();
        start.insert(start.end(), shape.begin(), shape.end());
        TSineFit fit = FitSines(FTimes, FValues, FWeights, start, FHarmonics);
        if (!fit.Converged && round > 0) {
            result.Stop = TPrewhiteningStop::NotConverged;
            break;
        }
        TSpectrum after = FScanner->Scan(fit.Residuals, options.Threads);
        if (!FHasPower && round > 0 &&
            BregerSignalToNoise(candidate.Amplitude, candidate.Frequency, FGrid, after.Amplitude) <
                options.SnrLimit) {
            result.Stop = TPrewhiteningStop::NoiseBySnr;
            break;
        }
        if (options.Bootstrap.Permutations > 0) {
            found.FapBootstrap =
                BootstrapFalseAlarm(*FScanner, residuals, spectrum.Score(best), options.Bootstrap);
        }
        result.Components.push_back(found);
        for (std::size_t k = 0; k < result.Components.size(); ++k) {
            TFoundComponent& component = result.Components[k];
            const auto first = static_cast<std::ptrdiff_t>(k * FHarmonics);
            component.Fit = fit.Components[k * FHarmonics];
            component.Error = fit.Errors[k * FHarmonics];
            if (FHarmonics > 1) {
                component.Harmonics.assign(fit.Components.begin() + first,
                                           fit.Components.begin() + first + FHarmonics);
                component.HarmonicErrors.assign(fit.Errors.begin() + first,
                                                fit.Errors.begin() + first + FHarmonics);
                component.PeakToPeak = PeakToPeak(component.Harmonics);
            }
        }
        result.Converged = fit.Converged;
        result.Offset = fit.Offset;
        result.OffsetError = fit.OffsetError;
        accepted = fit.Components;
        residuals = std::move(fit.Residuals);
        spectrum = std::move(after);
        if (!fit.Converged) {
            // The first component's fit: reported, but nothing to build on.
            result.Stop = TPrewhiteningStop::NotConverged;
            break;
        }
    }
    std::vector<double> earlier;
    const auto [first, last] = std::minmax_element(FTimes.begin(), FTimes.end());
    const double peakWidth = FTimes.empty() ? 0 : 1 / (*last - *first);
    for (TFoundComponent& component : result.Components) {
        component.Snr =
            BregerSignalToNoise(component.Fit.Amplitude, component.Fit.Frequency, FGrid, spectrum.Amplitude);
        component.Relation = FrequencyRelation(earlier, component.Fit.Frequency, peakWidth);
        earlier.push_back(component.Fit.Frequency);
    }
    return result;
}

} // namespace zeltrovan

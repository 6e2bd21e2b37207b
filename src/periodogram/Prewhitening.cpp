#include "periodogram/Prewhitening.h"

#include "periodogram/Baluev.h"
#include "periodogram/Breger.h"
#include "periodogram/ZechmeisterKurster.h"

namespace zeltrovan {

TPrewhitening Prewhiten(const TScanMethod& method, std::span<const double> times,
                        std::span<const double> values, std::span<const double> weights,
                        const TTrialGrid& grid, const TPrewhiteningOptions& options) {
    TPrewhitening result;
    const std::unique_ptr<TScanner> scanner = method.Prepare(times, weights, grid, options.Threads);
    result.Spectrum = scanner->Scan(values, options.Threads);
    const long double D_t = WeightedVariance(times, NormalisedWeights(weights, times.size()));
    std::vector<double> residuals(values.begin(), values.end());
    TSpectrum spectrum = result.Spectrum;
    std::vector<TSineComponent> accepted;
    for (std::size_t round = 0; round < options.Components; ++round) {
        const std::size_t best = spectrum.Best();
        TFoundComponent found;
        found.GridPeriod = grid.Periods[best];
        found.GridFrequency = static_cast<double>(TrialFrequency(grid, best));
        found.GridAmplitude = spectrum.Amplitude[best];
        if (method.HasPower()) {
            found.Power = spectrum.Power[best];
            found.Fap = BaluevFalseAlarmProbability(
                *found.Power, times.size(),
                static_cast<double>(TrialFrequency(grid, grid.Periods.size() - 1)), D_t);
            if (round > 0 && *found.Fap >= options.FapLimit) {
                result.Stop = TPrewhiteningStop::NoiseByFap;
                break;
            }
        }
        std::vector<TSineComponent> start = accepted;
        const TSineComponent candidate = LinearSine(times, residuals, weights, found.GridFrequency);
        start.push_back(candidate);
        TSineFit fit = FitSines(times, values, weights, start);
        if (!fit.Converged && round > 0) {
            result.Stop = TPrewhiteningStop::NotConverged;
            break;
        }
        TSpectrum after = scanner->Scan(fit.Residuals, options.Threads);
        if (!method.HasPower() && round > 0 &&
            BregerSignalToNoise(candidate.Amplitude, candidate.Frequency, grid, after.Amplitude) <
                options.SnrLimit) {
            result.Stop = TPrewhiteningStop::NoiseBySnr;
            break;
        }
        if (options.Bootstrap.Permutations > 0) {
            found.FapBootstrap =
                BootstrapFalseAlarm(*scanner, residuals, spectrum.Score(best), options.Bootstrap);
        }
        result.Components.push_back(found);
        for (std::size_t k = 0; k < result.Components.size(); ++k) {
            result.Components[k].Fit = fit.Components[k];
            result.Components[k].Error = fit.Errors[k];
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
    for (TFoundComponent& component : result.Components) {
        component.Snr =
            BregerSignalToNoise(component.Fit.Amplitude, component.Fit.Frequency, grid, spectrum.Amplitude);
    }
    return result;
}

} // namespace zeltrovan

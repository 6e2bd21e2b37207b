#include "periodogram/ZechmeisterKurster.h"

#include <cmath>

namespace zeltrovan {

namespace {

constexpr long double UndeterminedRatio = 1e-12L;

} // namespace

std::vector<double> NormalisedWeights(std::span<const double> weights, std::size_t count) {
    if (weights.empty()) {
        return std::vector<double>(count, 1.0 / static_cast<double>(count));
    }
    long double total = 0;
    for (const double w : weights) {
        total += w;
    }
    std::vector<double> normalised(weights.size());
    for (std::size_t j = 0; j < weights.size(); ++j) {
        normalised[j] = static_cast<double>(weights[j] / total);
    }
    return normalised;
}

long double WeightedMean(std::span<const double> values, std::span<const double> normalised) {
    long double mean = 0;
    for (std::size_t j = 0; j < values.size(); ++j) {
        mean += static_cast<long double>(normalised[j]) * values[j];
    }
    return mean;
}

long double WeightedVariance(std::span<const double> values, std::span<const double> normalised) {
    const long double mean = WeightedMean(values, normalised);
    long double variance = 0;
    for (std::size_t j = 0; j < values.size(); ++j) {
        const long double deviation = values[j] - mean;
        variance += normalised[j] * deviation * deviation;
    }
    return variance;
}

TZechmeisterKurster::TZechmeisterKurster(std::span<const double> t, std::span<const double> weights,
                                         const TTrialGrid& grid, unsigned threads)
    : FWeights(NormalisedWeights(weights, t.size())) {
    const long double epoch = MidTime(t);
    FSums = PlanGridSums(t, grid, epoch);
    FDoubleWeightSums = FSums->Doubled()->Execute(FWeights, threads);
}

TLombScargle TZechmeisterKurster::Periodogram(std::span<const double> y, unsigned threads) const {
    const std::vector<double>& w = FWeights;
    // The values centred on their weighted mean: then Y = sum w y vanishes, and the terms
    // YC = sum w y cos - Y C, YS = sum w y sin - Y S lose their second halves.
    const long double Y = WeightedMean(y, w);
    std::vector<double> wy(y.size());
    long double YY = 0;
    for (std::size_t j = 0; j < y.size(); ++j) {
        const long double centred = y[j] - Y;
        wy[j] = static_cast<double>(w[j] * centred);
        YY += w[j] * centred * centred;
    }
    const std::size_t count = FDoubleWeightSums.size();
    TLombScargle result;
    result.Power.assign(count, 0.0);
    result.Amplitude.assign(count, 0.0);
    if (!(YY > 0)) {
        return result;
    }
    // The weights' sums at omega share the first scan's spreading.
    std::vector<std::complex<double>> yTrig;
    std::call_once(FWeightSumsMade, [&] {
        const std::span<const double> coefficients[] = {w, wy};
        auto sums = FSums->ExecuteTogether(coefficients, threads);
        FWeightSums = std::move(sums[0]);
        yTrig = std::move(sums[1]);
    });
    if (yTrig.size() != count) {
        yTrig = FSums->Execute(wy, threads);
    }
    for (std::size_t k = 0; k < count; ++k) {
        const long double YC = yTrig[k].real();
        const long double YS = yTrig[k].imag();
        const long double C = FWeightSums[k].real();
        const long double S = FWeightSums[k].imag();
        // cos^2 = (1 + cos 2wt) / 2, sin^2 = (1 - cos 2wt) / 2, sin cos = sin 2wt / 2.
        const long double CC = (1 + static_cast<long double>(FDoubleWeightSums[k].real())) / 2 - C * C;
        const long double SS = (1 - static_cast<long double>(FDoubleWeightSums[k].real())) / 2 - S * S;
        const long double CS = static_cast<long double>(FDoubleWeightSums[k].imag()) / 2 - C * S;
        const long double D = CC * SS - CS * CS;
        // D / (CC + SS)^2 is about the ratio of the smaller to the larger eigenvalue of the
        // cosine-sine matrix: below 1e-12 the sums' roundings decide the fit. So they do where
        // CC + SS, at most 1 with the weights summing to 1, is itself within 1e-12 of 0: the
        // phases all but equal, as when every time is the same.
        if (!(CC + SS > UndeterminedRatio) || !(D > UndeterminedRatio * (CC + SS) * (CC + SS))) {
            continue;
        }
        const long double a = (SS * YC - CS * YS) / D;
        const long double b = (CC * YS - CS * YC) / D;
        result.Power[k] = static_cast<double>((a * YC + b * YS) / YY);
        // a and b are a fit's coefficients, far from the extended range's ends: the plain root
        // is exact enough, at a fraction of hypot's cost.
        result.Amplitude[k] = static_cast<double>(std::sqrt(a * a + b * b));
    }
    return result;
}

TLombScargle ZechmeisterKursterPeriodogram(std::span<const double> t, std::span<const double> y,
                                           std::span<const double> weights, const TTrialGrid& grid,
                                           unsigned threads) {
    return TZechmeisterKurster(t, weights, grid, threads).Periodogram(y, threads);
}

} // namespace zeltrovan

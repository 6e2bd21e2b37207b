#include "periodogram/ZechmeisterKurster.h"

#include "numeric/Turns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace zeltrovan {

namespace {

constexpr long double UndeterminedRatio = 1e-12L;

// Periods of more than this many spans of the times are taken by their power series: up to it
// the grid's sums keep the power within 1e-9 of the largest, and the automatic grid, which
// starts at ten spans, never reaches it.
constexpr long double LongPeriodSpans = 12;
// The series' powers of tau: with omega |tau| at most 2 pi / 12 the first term left out is
// below 1e-24 of the first kept.
constexpr std::size_t SeriesOrders = 20;

struct TPowerAndAmplitude {
    double Power = 0;
    double Amplitude = 0;
};

// The power and amplitude from the sums of the values and the cosines and sines about their
// weighted means; 0 where the sums cannot tell a cosine from a sine. Inlined: called, it takes
// its extended values through memory, which a scan's last loop felt.
[[gnu::always_inline]] inline TPowerAndAmplitude FromCentredSums(long double YY, long double YC,
                                                                 long double YS, long double CC,
                                                                 long double SS, long double CS) {
    const long double D = CC * SS - CS * CS;
    // D / (CC + SS)^2 is about the ratio of the smaller to the larger eigenvalue of the
    // cosine-sine matrix: below 1e-12 the sums' roundings decide the fit. So they do where
    // CC + SS, at most 1 with the weights summing to 1, is itself within 1e-12 of 0: the
    // phases all but equal, as when every time is the same.
    if (!(CC + SS > UndeterminedRatio) || !(D > UndeterminedRatio * (CC + SS) * (CC + SS))) {
        return {};
    }
    const long double a = (SS * YC - CS * YS) / D;
    const long double b = (CC * YS - CS * YC) / D;
    // a and b are a fit's coefficients, far from the extended range's ends: the plain root
    // is exact enough, at a fraction of hypot's cost.
    return {static_cast<double>((a * YC + b * YS) / YY), static_cast<double>(std::sqrt(a * a + b * b))};
}

// Points taken together by PowerSums, and the independent partial sums within a block that the
// compiler can keep in vector registers.
constexpr std::size_t PowerBlock = 1024;
constexpr std::size_t PowerLanes = 8;

// sum_j start_j u_j^n for n = 1 .. orders, u padded with zeros to whole blocks: a block of points
// at a time, each power from the last by one product, in partial sums a block long that join in
// extended precision.
std::vector<long double> PowerSums(std::span<const double> u, std::span<const double> start,
                                   std::size_t orders) {
    std::vector<long double> sums(orders, 0);
    std::array<double, PowerBlock> power{};
    for (std::size_t from = 0; from < start.size(); from += PowerBlock) {
        const std::size_t count = std::min(PowerBlock, start.size() - from);
        std::copy_n(start.begin() + static_cast<std::ptrdiff_t>(from), count, power.begin());
        std::fill(power.begin() + static_cast<std::ptrdiff_t>(count), power.end(), 0.0);
        const double* block = &u[from];
        for (std::size_t n = 0; n < orders; ++n) {
            double lanes[PowerLanes] = {};
            for (std::size_t j = 0; j < PowerBlock; j += PowerLanes) {
                for (std::size_t l = 0; l < PowerLanes; ++l) {
                    power[j + l] *= block[j + l];
                    lanes[l] += power[j + l];
                }
            }
            for (const double lane : lanes) {
                sums[n] += lane;
            }
        }
    }
    return sums;
}

} // namespace

TUnwrittenVector<double> NormalisedWeights(std::span<const double> weights, std::size_t count) {
    if (weights.empty()) {
        return TUnwrittenVector<double>(count, 1.0 / static_cast<double>(count));
    }
    long double total = 0;
    for (const double w : weights) {
        total += w;
    }
    TUnwrittenVector<double> normalised(weights.size());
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

TWeightedCentred WeightedCentred(std::span<const double> values, std::span<const double> normalised) {
    TWeightedCentred centred{WeightedMean(values, normalised), TUnwrittenVector<double>(values.size()), 0};
    for (std::size_t j = 0; j < values.size(); ++j) {
        const long double deviation = values[j] - centred.Mean;
        centred.Weighted[j] = static_cast<double>(normalised[j] * deviation);
        centred.Squares += normalised[j] * deviation * deviation;
    }
    return centred;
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

TLongPeriodSums::TLongPeriodSums(std::span<const double> t, std::span<const double> normalised,
                                 const TTrialGrid& grid) {
    if (t.empty() || grid.Periods.empty()) {
        return;
    }
    // The first and last times' distance is at most the span, and the span itself where the
    // times are in order, as they mostly are: when even the grid's frequency nearest 0 has a
    // period shorter than LongPeriodSpans of it (with a margin for the frequencies' rounding to
    // doubles), no frequency is taken here and the times need not be searched for their span.
    const long double lowest = TrialFrequency(grid, 0);
    if (lowest * std::fabs(t.back() - t.front()) * LongPeriodSpans > 1.001L) {
        return;
    }
    const auto [earliest, latest] = std::minmax_element(t.begin(), t.end());
    const long double span = static_cast<long double>(*latest) - *earliest;
    if (!(span > 0)) {
        return;
    }
    // Ascending in frequency: the long periods are the grid's first points.
    for (std::size_t k = 0; k < grid.Periods.size(); ++k) {
        const long double f = TrialFrequency(grid, k);
        if (f * span * LongPeriodSpans >= 1) {
            break;
        }
        FIndices.push_back(k);
        FOmegas.push_back(TwoPiExtended * f);
    }
    if (FIndices.empty()) {
        return;
    }
    const long double centre = WeightedMean(t, normalised);
    FScale = std::max(*latest - centre, centre - *earliest);
    // Zeros to a whole number of blocks: PowerSums then never reads past the times.
    FScaled.assign((t.size() + PowerBlock - 1) / PowerBlock * PowerBlock, 0.0);
    for (std::size_t j = 0; j < t.size(); ++j) {
        FScaled[j] = static_cast<double>((t[j] - centre) / FScale);
    }
    // The means of u^1 .. u^(2 SeriesOrders), and from them the covariances: the powers lie
    // within [-1, 1] about the weighted mean, so their differences keep their digits.
    const std::vector<long double> means = PowerSums(FScaled, normalised, 2 * SeriesOrders);
    FCovariances.assign(SeriesOrders * SeriesOrders, 0);
    for (std::size_t a = 0; a < SeriesOrders; ++a) {
        for (std::size_t b = 0; b < SeriesOrders; ++b) {
            FCovariances[a * SeriesOrders + b] = means[a + b + 1] - means[a] * means[b];
        }
    }
}

void TLongPeriodSums::Fill(std::span<const double> weightedCentred, long double YY, std::span<double> power,
                           std::span<double> amplitude) const {
    if (FIndices.empty()) {
        return;
    }
    // The values' sums with each power: the centred values' mean is 0, so none with the constant.
    const std::vector<long double> V = PowerSums(FScaled, weightedCentred, SeriesOrders);
    const auto G = [&](std::size_t a, std::size_t b) { return FCovariances[a * SeriesOrders + b]; };
    for (std::size_t i = 0; i < FIndices.size(); ++i) {
        // The series' coefficient of u^(n + 1), x^(n + 1) / (n + 1)! with its sign: the cosine's
        // at odd n (even powers), the sine's at even n.
        const long double x = FOmegas[i] * FScale;
        std::array<long double, SeriesOrders> coefficient{};
        long double term = 1;
        for (std::size_t n = 0; n < SeriesOrders; ++n) {
            term *= x / static_cast<long double>(n + 1);
            coefficient[n] = (n + 1) % 4 < 2 ? term : -term;
        }
        long double YC = 0, YS = 0, CC = 0, SS = 0, CS = 0;
        for (std::size_t a = 0; a < SeriesOrders; ++a) {
            const bool cosineA = a % 2 == 1;
            (cosineA ? YC : YS) += coefficient[a] * V[a];
            for (std::size_t b = 0; b < SeriesOrders; ++b) {
                const long double product = coefficient[a] * coefficient[b] * G(a, b);
                if (cosineA && b % 2 == 1) {
                    CC += product;
                } else if (!cosineA && b % 2 == 0) {
                    SS += product;
                } else if (cosineA) {
                    CS += product;
                }
            }
        }
        const TPowerAndAmplitude found = FromCentredSums(YY, YC, YS, CC, SS, CS);
        power[FIndices[i]] = found.Power;
        amplitude[FIndices[i]] = found.Amplitude;
    }
}

TZechmeisterKurster::TZechmeisterKurster(std::span<const double> t, std::span<const double> weights,
                                         const TTrialGrid& grid, unsigned threads)
    : FWeights(NormalisedWeights(weights, t.size())), FLongPeriods(t, FWeights, grid) {
    const long double epoch = MidTime(t);
    FSums = PlanGridSums(t, grid, epoch);
    FDoubleWeightSums = FSums->Doubled()->Execute(FWeights, threads);
}

TLombScargle TZechmeisterKurster::Periodogram(std::span<const double> y, unsigned threads) const {
    const TUnwrittenVector<double>& w = FWeights;
    // The values centred on their weighted mean: then Y = sum w y vanishes, and the terms
    // YC = sum w y cos - Y C, YS = sum w y sin - Y S lose their second halves.
    // Named, not bound in a structured binding, as the threads' lambdas below take them.
    const TWeightedCentred centred = WeightedCentred(y, w);
    const TUnwrittenVector<double>& wy = centred.Weighted;
    const long double YY = centred.Squares;
    const std::size_t count = FDoubleWeightSums.size();
    TLombScargle result;
    result.Power.assign(count, 0.0);
    result.Amplitude.assign(count, 0.0);
    if (!(YY > 0)) {
        return result;
    }
    // Each frequency's power as its sums of the values come, which are not kept.
    const TTrigSumPlan::TSumSink powers = [&](std::size_t first,
                                              std::span<const std::complex<double>> yTrig) {
        for (std::size_t m = 0; m < yTrig.size(); ++m) {
            const std::size_t k = first + m;
            const long double YC = yTrig[m].real();
            const long double YS = yTrig[m].imag();
            const long double C = FWeightSums[k].real();
            const long double S = FWeightSums[k].imag();
            // cos^2 = (1 + cos 2wt) / 2, sin^2 = (1 - cos 2wt) / 2, sin cos = sin 2wt / 2.
            const long double CC = (1 + static_cast<long double>(FDoubleWeightSums[k].real())) / 2 - C * C;
            const long double SS = (1 - static_cast<long double>(FDoubleWeightSums[k].real())) / 2 - S * S;
            const long double CS = static_cast<long double>(FDoubleWeightSums[k].imag()) / 2 - C * S;
            const TPowerAndAmplitude found = FromCentredSums(YY, YC, YS, CC, SS, CS);
            result.Power[k] = found.Power;
            result.Amplitude[k] = found.Amplitude;
        }
    };
    // The weights' sums at omega share the first scan's spreading, and are all made before the
    // first power needs them.
    bool scanned = false;
    std::call_once(FWeightSumsMade, [&] {
        FWeightSums.resize(count);
        const std::span<const double> coefficients[] = {w, wy};
        const TTrigSumPlan::TSumSink take[] = {
            [this](std::size_t first, std::span<const std::complex<double>> sums) {
                std::copy(sums.begin(), sums.end(), FWeightSums.begin() + static_cast<std::ptrdiff_t>(first));
            },
            powers};
        FSums->ExecuteInto(coefficients, take, threads);
        scanned = true;
    });
    if (!scanned) {
        const std::span<const double> coefficients[] = {wy};
        FSums->ExecuteInto(coefficients, std::span(&powers, 1), threads);
    }
    FLongPeriods.Fill(wy, YY, result.Power, result.Amplitude);
    return result;
}

} // namespace zeltrovan

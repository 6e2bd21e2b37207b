#include "periodogram/BoxLeastSquares.h"

#include "model/Parallel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>

namespace zeltrovan {

namespace {

// a mod b with the sign of b, rounded as numpy's remainder of floats rounds it.
double FloorMod(double a, double b) {
    double mod = std::fmod(a, b);
    if (mod != 0 && ((b < 0) != (mod < 0))) {
        mod += b;
    }
    return mod;
}

bool Inside(double time, double epoch, double period, double duration) {
    const double half = 0.5 * period;
    return std::abs(FloorMod(time - epoch + half, period) - half) < 0.5 * duration;
}

double Median(std::vector<double> values) {
    const std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1) {
        return upper;
    }
    const double lower =
        *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
    return 0.5 * (lower + upper);
}

// Weighted sums over a set of points.
struct TBoxSums {
    std::size_t Count = 0;
    double Weight = 0;
    double WeightedValue = 0;
};

// The points of one series folded at one period: phases ascending, twice over (the second time
// a period on) so that a box across the period's end is one run, with running sums.
class TFolded {
  public:
    TFolded(std::span<const double> times, std::span<const double> values, std::span<const double> weights,
            double period)
        : FTimes(times), FPeriod(period) {
        const std::size_t n = times.size();
        std::vector<std::pair<double, std::size_t>> order(n);
        for (std::size_t j = 0; j < n; ++j) {
            order[j] = {FloorMod(times[j], period), j};
        }
        std::sort(order.begin(), order.end());
        FPhase.resize(2 * n);
        FIndex.resize(2 * n);
        FWeight.assign(2 * n + 1, 0);
        FWeightedValue.assign(2 * n + 1, 0);
        for (std::size_t k = 0; k < 2 * n; ++k) {
            const auto& [phase, j] = order[k % n];
            FPhase[k] = k < n ? phase : phase + period;
            FIndex[k] = j;
            const double w = weights.empty() ? 1.0 : weights[j];
            FWeight[k + 1] = FWeight[k] + w;
            FWeightedValue[k + 1] = FWeightedValue[k] + w * values[j];
        }
        FValues = values;
        FWeights = weights;
    }

    // The sums over the points in the box at epoch (from 0 to a period and a step on) of the
    // duration. margin bounds the rounding of a point's distance to the box's centre.
    TBoxSums InBox(double epoch, double duration, double margin) const {
        double from = epoch - 0.5 * duration;
        from -= std::floor(from / FPeriod) * FPeriod;
        // Points just below a period's end are then on the box's left, not lost before the first.
        if (from < margin) {
            from += FPeriod;
        }
        const double to = from + duration;
        const std::size_t a = Lower(from - margin);
        const std::size_t b = Lower(from + margin);
        const std::size_t c = Lower(to - margin);
        const std::size_t d = Lower(to + margin);
        TBoxSums sums;
        if (b < c) {
            sums = {c - b, FWeight[c] - FWeight[b], FWeightedValue[c] - FWeightedValue[b]};
        }
        const auto decide = [&](std::size_t first, std::size_t last) {
            for (std::size_t k = first; k < last; ++k) {
                const std::size_t j = FIndex[k];
                if (Inside(FTimes[j], epoch, FPeriod, duration)) {
                    const double w = FWeights.empty() ? 1.0 : FWeights[j];
                    ++sums.Count;
                    sums.Weight += w;
                    sums.WeightedValue += w * FValues[j];
                }
            }
        };
        decide(a, std::min(b, d));
        decide(std::max(c, b), d);
        return sums;
    }

    TBoxSums All() const {
        const std::size_t n = FTimes.size();
        return {n, FWeight[n], FWeightedValue[n]};
    }

  private:
    std::size_t Lower(double phase) const {
        return static_cast<std::size_t>(std::lower_bound(FPhase.begin(), FPhase.end(), phase) -
                                        FPhase.begin());
    }

    std::span<const double> FTimes;
    std::span<const double> FValues;
    std::span<const double> FWeights;
    double FPeriod;
    std::vector<double> FPhase;
    std::vector<std::size_t> FIndex;
    std::vector<double> FWeight;        // running sums, from 0
    std::vector<double> FWeightedValue; // running sums, from 0
};

// Depth and its error of the points in against those out.
std::pair<double, double> DepthOf(const TBoxSums& in, const TBoxSums& out) {
    const double depth = out.WeightedValue / out.Weight - in.WeightedValue / in.Weight;
    return {depth, std::sqrt(1 / in.Weight + 1 / out.Weight)};
}

} // namespace

std::optional<TBoxObjective> BoxObjectiveNamed(std::string_view name) {
    if (name == "likelihood") {
        return TBoxObjective::Likelihood;
    }
    if (name == "snr") {
        return TBoxObjective::Snr;
    }
    return std::nullopt;
}

TBoxLeastSquares::TBoxLeastSquares(std::span<const double> times, std::span<const double> values,
                                   std::span<const double> weights, TBoxOptions options)
    : FWeights(weights.begin(), weights.end()), FOptions(std::move(options)) {
    FStart = times.empty() ? 0 : times.front();
    FTimes.reserve(times.size());
    for (const double t : times) {
        FTimes.push_back(t - FStart);
    }
    FLastTime = FTimes.empty() ? 0 : FTimes.back();
    const double median = values.empty() ? 0 : Median({values.begin(), values.end()});
    FValues.reserve(values.size());
    for (const double y : values) {
        FValues.push_back(y - median);
    }
}

TBoxFit TBoxLeastSquares::AtPeriod(double period) const {
    const TFolded folded(FTimes, FValues, FWeights, period);
    const TBoxSums all = folded.All();
    // The distance to a box's centre is rounded once in the time less the epoch and once in the
    // shift by half a period; far more than both.
    const double margin = 1e-9 * (FLastTime + 2 * period);
    TBoxFit best;
    double bestObjective = -HUGE_VAL;
    for (const double duration : FOptions.Durations) {
        const double step = duration / FOptions.Oversample;
        const auto epochs = static_cast<std::size_t>(std::ceil((period + step) / step));
        for (std::size_t k = 0; k < epochs; ++k) {
            const double epoch = static_cast<double>(k) * step;
            const TBoxSums in = folded.InBox(epoch, duration, margin);
            if (in.Count == 0 || in.Count == all.Count) {
                continue;
            }
            const TBoxSums out{all.Count - in.Count, all.Weight - in.Weight,
                               all.WeightedValue - in.WeightedValue};
            const auto [depth, error] = DepthOf(in, out);
            const double snr = depth / error;
            const double logLikelihood = 0.5 * in.Weight * depth * depth;
            const double objective = FOptions.Objective == TBoxObjective::Likelihood ? logLikelihood : snr;
            if (depth > 0 && objective > bestObjective) {
                bestObjective = objective;
                best = {true, objective,    depth, error, duration, FloorMod(epoch, period) + FStart,
                        snr,  logLikelihood};
            }
        }
    }
    return best;
}

std::vector<TBoxFit> TBoxLeastSquares::Scan(const TTrialGrid& grid, unsigned threads) const {
    std::vector<TBoxFit> fits(grid.Periods.size());
    ForEachPart(fits.size(), ThreadsFor(fits.size(), 4, threads), [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) {
            fits[k] = AtPeriod(grid.Periods[k]);
        }
    });
    return fits;
}

std::vector<bool> InBox(std::span<const double> times, double period, double duration, double transitTime) {
    std::vector<bool> in(times.size());
    const double start = times.empty() ? 0 : times.front();
    const double epoch = transitTime - start;
    for (std::size_t j = 0; j < times.size(); ++j) {
        in[j] = Inside(times[j] - start, epoch, period, duration);
    }
    return in;
}

TBoxStatistics BoxStatisticsOf(std::span<const double> times, std::span<const double> values,
                               std::span<const double> weights, double period, double duration,
                               double transitTime) {
    // Transit n is the one nearest epoch + n period; odd and even ones are the two boxes of
    // twice the period.
    const double start = times.empty() ? 0 : times.front();
    const double epoch = transitTime - start;
    std::array<TBoxSums, 2> halves{};
    TBoxSums out;
    std::vector<long long> transits;
    for (std::size_t j = 0; j < times.size(); ++j) {
        const double t = times[j] - start;
        const double w = weights.empty() ? 1.0 : weights[j];
        TBoxSums* into = &out;
        if (Inside(t, epoch, period, duration)) {
            const auto transit = static_cast<long long>(std::nearbyint((t - epoch) / period));
            transits.push_back(transit);
            into = &halves[static_cast<std::size_t>(transit & 1)];
        }
        ++into->Count;
        into->Weight += w;
        into->WeightedValue += w * values[j];
    }
    std::sort(transits.begin(), transits.end());
    TBoxStatistics statistics;
    statistics.TransitCount =
        static_cast<std::size_t>(std::unique(transits.begin(), transits.end()) - transits.begin());
    if (out.Count == 0) {
        return statistics;
    }
    const auto depthOf = [&](const TBoxSums& half, double& depth, double& error) {
        if (half.Count > 0) {
            std::tie(depth, error) = DepthOf(half, out);
        }
    };
    depthOf(halves[0], statistics.EvenDepth, statistics.EvenDepthError);
    depthOf(halves[1], statistics.OddDepth, statistics.OddDepthError);
    if (halves[0].Count > 0 && halves[1].Count > 0) {
        statistics.OddEvenSigma = std::abs(statistics.OddDepth - statistics.EvenDepth) /
                                  std::hypot(statistics.OddDepthError, statistics.EvenDepthError);
    }
    return statistics;
}

std::vector<double> DefaultBoxDurations(std::span<const double> times, double shortestPeriod) {
    constexpr std::size_t Count = 5;
    std::vector<double> steps;
    for (std::size_t j = 1; j < times.size(); ++j) {
        steps.push_back(times[j] - times[j - 1]);
    }
    const double resolved = steps.empty() ? 0 : Median(std::move(steps));
    const double longest = 0.1 * shortestPeriod;
    const double shortest = std::max(0.01 * shortestPeriod, resolved);
    if (shortest >= longest) {
        return {longest};
    }
    std::vector<double> durations(Count);
    for (std::size_t k = 0; k < Count; ++k) {
        durations[k] = shortest * std::pow(longest / shortest, static_cast<double>(k) / (Count - 1));
    }
    durations.back() = longest;
    return durations;
}

TTrialGrid BoxAutoGrid(std::span<const double> times, std::span<const double> durations) {
    const double baseline = times.back() - times.front();
    const double shortest = *std::min_element(durations.begin(), durations.end());
    const double longest = *std::max_element(durations.begin(), durations.end());
    const double step = shortest / (baseline * baseline);
    double lowPeriod = 2 * longest;
    double highPeriod = baseline / 2;
    if (highPeriod < lowPeriod) {
        std::swap(lowPeriod, highPeriod);
    }
    const double lowFrequency = 1 / highPeriod;
    const double highFrequency = 1 / lowPeriod;
    const auto count = 1 + static_cast<std::size_t>(std::nearbyint((highFrequency - lowFrequency) / step));
    std::vector<double> periods(count);
    for (std::size_t k = 0; k < count; ++k) {
        periods[k] = 1 / (highFrequency - step * static_cast<double>(k));
    }
    return ListedPeriods(std::move(periods));
}

} // namespace zeltrovan

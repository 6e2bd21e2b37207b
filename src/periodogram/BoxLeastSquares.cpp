#include "periodogram/BoxLeastSquares.h"

#include "model/Parallel.h"
#include "periodogram/BoxBins.h"
#include "periodogram/DealtParts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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

} // namespace

namespace box {

// The points of one series folded at one period: phases in cycles, counted into buckets of
// about four points each, with running sums over the buckets. A sum up to a phase is the
// buckets' before its own and the points of its own below it, so no bucket needs sorting. A
// box from a phase runs through the cycle twice over (the second time a cycle on), so that a
// box across the period's end is one run.
class TFolded {
  public:
    // Refolds at another period, keeping the memory.
    void Fold(std::span<const double> times, std::span<const double> values, std::span<const double> weights,
              double period) {
        FTimes = times;
        FValues = values;
        FWeights = weights;
        FPeriod = period;
        FCount = times.size();
        FBuckets = std::max<std::size_t>(FCount / 4, 1);
        const double frequency = 1 / period;
        FCycles.resize(FCount);
        FBucket.resize(FCount);
        FStart.assign(FBuckets + 1, 0);
        FBefore.assign(FBuckets + 1, {});
        for (std::size_t j = 0; j < FCount; ++j) {
            // The times are from the first, so the cycles are not negative: truncation is the
            // floor, and far cheaper where floor is a library call.
            const double turns = times[j] * frequency;
            FCycles[j] = turns - static_cast<double>(static_cast<std::int64_t>(turns));
            const auto bucket = static_cast<std::uint32_t>(BucketOf(FCycles[j]));
            FBucket[j] = bucket;
            ++FStart[bucket + 1];
            TBoxSums& sums = FBefore[bucket + 1];
            const double w = WeightOf(j);
            ++sums.Count;
            sums.Weight += w;
            sums.WeightedValue += w * values[j];
        }
        for (std::size_t b = 1; b <= FBuckets; ++b) {
            FStart[b] += FStart[b - 1];
            FBefore[b] = Plus(FBefore[b], FBefore[b - 1]);
        }
        FNext.assign(FStart.begin(), FStart.end() - 1);
        FPhase.resize(FCount);
        FIndex.resize(FCount);
        for (std::size_t j = 0; j < FCount; ++j) {
            const std::uint32_t k = FNext[FBucket[j]]++;
            FPhase[k] = FCycles[j];
            FIndex[k] = static_cast<std::uint32_t>(j);
        }
    }

    // The sums over the points in the box at epoch (from 0 to a period and a step on) of the
    // duration. margin (in cycles) bounds the rounding of a point's distance to the box's
    // centre: points within it of an edge are decided by the rule itself.
    TBoxSums InBox(double epoch, double duration, double margin) const {
        double from = (epoch - 0.5 * duration) / FPeriod;
        from -= std::floor(from);
        // Points just below a cycle's end are then on the box's left, not lost before the first.
        if (from < margin) {
            from += 1;
        }
        const double to = from + duration / FPeriod;
        TBoxSums sums;
        if (from + margin < to - margin) {
            sums = Minus(Below(to - margin), Below(from + margin));
        }
        const auto decide = [&](double low, double high) {
            ForEachBetween(low, high, [&](std::size_t j) {
                if (Inside(FTimes[j], epoch, FPeriod, duration)) {
                    const double w = WeightOf(j);
                    ++sums.Count;
                    sums.Weight += w;
                    sums.WeightedValue += w * FValues[j];
                }
            });
        };
        decide(from - margin, std::min(from + margin, to - margin));
        decide(std::max(to - margin, from + margin), to + margin);
        return sums;
    }

    TBoxSums All() const { return FBefore[FBuckets]; }

  private:
    static TBoxSums Plus(const TBoxSums& a, const TBoxSums& b) {
        return {a.Count + b.Count, a.Weight + b.Weight, a.WeightedValue + b.WeightedValue};
    }
    static TBoxSums Minus(const TBoxSums& a, const TBoxSums& b) {
        return {a.Count - b.Count, a.Weight - b.Weight, a.WeightedValue - b.WeightedValue};
    }

    double WeightOf(std::size_t j) const { return FWeights.empty() ? 1.0 : FWeights[j]; }

    std::size_t BucketOf(double cycle) const {
        return std::min(static_cast<std::size_t>(cycle * static_cast<double>(FBuckets)), FBuckets - 1);
    }

    // The sums over the places of the cycle taken twice whose phase is below cycle (0 to 2).
    TBoxSums Below(double cycle) const {
        if (cycle <= 0) {
            return {};
        }
        if (cycle >= 1) {
            return Plus(All(), cycle >= 2 ? All() : Below(cycle - 1));
        }
        const std::size_t bucket = BucketOf(cycle);
        TBoxSums sums = FBefore[bucket];
        for (std::size_t k = FStart[bucket]; k < FStart[bucket + 1]; ++k) {
            if (FPhase[k] < cycle) {
                const std::size_t j = FIndex[k];
                const double w = WeightOf(j);
                ++sums.Count;
                sums.Weight += w;
                sums.WeightedValue += w * FValues[j];
            }
        }
        return sums;
    }

    // Calls take(j) for each point of the cycle taken twice whose phase is in [low, high).
    template <class TTake> void ForEachBetween(double low, double high, const TTake& take) const {
        if (!(low < high)) {
            return;
        }
        if (low < 1 && high > 1) {
            ForEachBetween(low, 1.0, take);
            ForEachBetween(1.0, high, take);
            return;
        }
        const double shift = low >= 1 ? 1 : 0;
        low -= shift;
        high -= shift;
        const std::size_t last = BucketOf(std::min(high, 1.0));
        for (std::size_t bucket = BucketOf(std::max(low, 0.0)); bucket <= last; ++bucket) {
            for (std::size_t k = FStart[bucket]; k < FStart[bucket + 1]; ++k) {
                if (FPhase[k] >= low && FPhase[k] < high) {
                    take(FIndex[k]);
                }
            }
        }
    }

    std::span<const double> FTimes;
    std::span<const double> FValues;
    std::span<const double> FWeights;
    double FPeriod = 1;
    std::size_t FCount = 0;
    std::size_t FBuckets = 1;
    std::vector<double> FCycles;        // by point, while folding
    std::vector<std::uint32_t> FBucket; // by point, while folding
    std::vector<std::uint32_t> FNext;   // by bucket, while folding
    std::vector<std::uint32_t> FStart;  // each bucket's first place
    std::vector<TBoxSums> FBefore;      // the sums of the buckets before each
    std::vector<double> FPhase;         // cycles, by bucket
    std::vector<std::uint32_t> FIndex;
};

} // namespace box

namespace {

// Depth and its error of the points in against those out.
std::pair<double, double> DepthOf(const TBoxSums& in, const TBoxSums& out) {
    const double depth = out.WeightedValue / out.Weight - in.WeightedValue / in.Weight;
    return {depth, std::sqrt(1 / in.Weight + 1 / out.Weight)};
}

// The fits equal to one another: the same duration, powers within rounding of the sums.
bool SameBoxes(const TBoxFit& a, const TBoxFit& b) {
    return a.Duration == b.Duration && std::abs(a.Power - b.Power) <= 1e-12 * b.Power;
}

// The place of the highest power, the first of equal ones.
std::size_t HighestOf(const std::vector<TBoxFit>& fits) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < fits.size(); ++k) {
        if (fits[k].Power > fits[best].Power) {
            best = k;
        }
    }
    return best;
}

// The middle of the run of neighbours that hold best's boxes, each decided (by decide(k)) before
// it is compared.
template <class TDecide>
std::size_t RunCentre(const std::vector<TBoxFit>& fits, std::size_t best, const TDecide& decide) {
    const auto same = [&](std::size_t k) {
        decide(k);
        return SameBoxes(fits[k], fits[best]);
    };
    std::size_t first = best;
    std::size_t last = best;
    while (first > 0 && same(first - 1)) {
        --first;
    }
    while (last + 1 < fits.size() && same(last + 1)) {
        ++last;
    }
    return first + (last - first) / 2;
}

// A scan of no more periods times points than this is decided by the rule at every period: it
// costs little there.
constexpr double MostDecidedScan = 1 << 22;

// Peaks decided by the rule, and a neighbour on either side of each.
constexpr std::size_t DecidedPeaks = 8;

// The ranking's cells a shortest epoch step: its edges and its points' times are then rounded
// by less than a step, so the ranked powers keep close to the rule's at a cost that grows with
// the cells.
constexpr double CellsAStep = 5;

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
    box::TFolded folded;
    return AtPeriod(period, folded);
}

TBoxFit TBoxLeastSquares::AtPeriod(double period, box::TFolded& folded) const {
    folded.Fold(FTimes, FValues, FWeights, period);
    const TBoxSums all = folded.All();
    // A point's phase is rounded in the folding, its distance to a box's centre in the time less
    // the epoch and in the shift by half a period: the margin is far more than all three.
    const double margin = 1e-9 * (FLastTime + 2 * period) / period;
    TBoxFit best;
    double bestObjective = 0; // read once a box is found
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
            // The same points summed by other buckets differ in the last bits: a box counts as
            // better only beyond that, so the first of equal ones is kept.
            if (depth > 0 && (!best.Found || objective > bestObjective + 1e-12 * std::abs(bestObjective))) {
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
        box::TFolded folded;
        for (std::size_t k = first; k < last; ++k) {
            fits[k] = AtPeriod(grid.Periods[k], folded);
        }
    });
    return fits;
}

TBoxFit TBoxLeastSquares::Binned(double period, const TBoxBins& bins, TBoxFold& fold) const {
    fold.Fold(bins, period);
    const double totalWeight = bins.TotalWeight();
    const double totalValue = bins.TotalValue();
    const double least = fold.LeastWeight();
    const bool likelihood = FOptions.Objective == TBoxObjective::Likelihood;
    TBoxFit best;
    double bestObjective = 0;
    double bestIn = 0;
    double bestInValue = 0;
    double bestEpoch = 0;
    for (const double duration : FOptions.Durations) {
        const double step = duration / FOptions.Oversample;
        const auto epochs = static_cast<std::size_t>(std::ceil((period + step) / step));
        for (std::size_t k = 0; k < epochs; ++k) {
            const double epoch = static_cast<double>(k) * step;
            const double in = fold.WeightBetween(epoch - 0.5 * duration, epoch + 0.5 * duration);
            const double out = totalWeight - in;
            if (!(in > least && out > least)) {
                continue;
            }
            const double inValue = fold.ValueBetween(epoch - 0.5 * duration, epoch + 0.5 * duration);
            // The depth times the weights in and out: no division for the boxes that lose.
            const double scaled = totalValue * in - inValue * totalWeight;
            if (!(scaled > 0)) {
                continue;
            }
            const double objective = likelihood ? 0.5 * scaled * scaled / (in * out * out)
                                                : scaled / std::sqrt(in * out * totalWeight);
            if (objective > bestObjective) {
                bestObjective = objective;
                best.Duration = duration;
                bestIn = in;
                bestInValue = inValue;
                bestEpoch = epoch;
                best.Found = true;
            }
        }
    }
    if (best.Found) {
        const TBoxSums in{0, bestIn, bestInValue};
        const TBoxSums out{0, totalWeight - bestIn, totalValue - bestInValue};
        const auto [depth, error] = DepthOf(in, out);
        best.Depth = depth;
        best.DepthError = error;
        best.DepthSnr = depth / error;
        best.LogLikelihood = 0.5 * bestIn * depth * depth;
        best.Power = likelihood ? best.LogLikelihood : best.DepthSnr;
        best.TransitTime = FloorMod(bestEpoch, period) + FStart;
    }
    return best;
}

TBoxLeastSquares::TSearch TBoxLeastSquares::Search(const TTrialGrid& grid, unsigned threads) const {
    TSearch search{std::vector<TBoxFit>(grid.Periods.size()), 0};
    if (grid.Periods.empty() || FOptions.Durations.empty()) {
        return search;
    }
    std::vector<TBoxFit>& fits = search.Fits;
    if (static_cast<double>(grid.Periods.size()) * static_cast<double>(FTimes.size()) <= MostDecidedScan) {
        fits = Scan(grid, threads);
        search.Best = RunCentre(fits, HighestOf(fits), [](std::size_t) {});
        return search;
    }
    const auto [shortest, longest] =
        std::minmax_element(FOptions.Durations.begin(), FOptions.Durations.end());
    const TBoxBins bins(FTimes, FValues, FWeights, *shortest / FOptions.Oversample / CellsAStep,
                        *longest * (0.5 + 1.0 / FOptions.Oversample));
    ForEachDealt(fits.size(), ThreadsFor(fits.size(), 4, threads), 16,
                 [&](std::size_t first, std::size_t last) {
                     TBoxFold fold;
                     for (std::size_t k = first; k < last; ++k) {
                         fits[k] = Binned(grid.Periods[k], bins, fold);
                     }
                 });
    // The highest peaks of the binned powers, each with a neighbour on either side.
    std::vector<std::size_t> peaks;
    for (std::size_t k = 0; k < fits.size(); ++k) {
        const bool aboveLeft = k == 0 || fits[k].Power >= fits[k - 1].Power;
        const bool aboveRight = k + 1 == fits.size() || fits[k].Power >= fits[k + 1].Power;
        if (fits[k].Found && aboveLeft && aboveRight) {
            peaks.push_back(k);
        }
    }
    const std::size_t kept = std::min(peaks.size(), DecidedPeaks);
    std::partial_sort(peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(kept), peaks.end(),
                      [&](std::size_t a, std::size_t b) { return fits[a].Power > fits[b].Power; });
    peaks.resize(kept);
    if (peaks.empty()) {
        return search;
    }
    std::vector<std::size_t> decided;
    for (const std::size_t k : peaks) {
        for (std::size_t n = k == 0 ? 0 : k - 1; n <= std::min(k + 1, fits.size() - 1); ++n) {
            decided.push_back(n);
        }
    }
    std::sort(decided.begin(), decided.end());
    decided.erase(std::unique(decided.begin(), decided.end()), decided.end());
    ForEachPart(decided.size(), ThreadsFor(decided.size(), 1, threads),
                [&](std::size_t first, std::size_t last) {
                    box::TFolded folded;
                    for (std::size_t n = first; n < last; ++n) {
                        fits[decided[n]] = AtPeriod(grid.Periods[decided[n]], folded);
                    }
                });
    std::size_t best = decided.front();
    for (const std::size_t k : decided) {
        best = fits[k].Power > fits[best].Power ? k : best;
    }
    // The run of neighbours holding the best's boxes, each decided by the rule.
    box::TFolded folded;
    std::vector<bool> known(fits.size());
    for (const std::size_t k : decided) {
        known[k] = true;
    }
    search.Best = RunCentre(fits, best, [&](std::size_t k) {
        if (!known[k]) {
            fits[k] = AtPeriod(grid.Periods[k], folded);
            known[k] = true;
        }
    });
    return search;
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
    // Without errors the weights are 1 and the depths' errors those of unit scatter (astropy's);
    // the odd and even ones are then scaled by the scatter about the box to mean sigmas.
    double scale = 1;
    const std::size_t in = halves[0].Count + halves[1].Count;
    if (weights.empty() && in > 0 && times.size() > 2) {
        const double inLevel = (halves[0].WeightedValue + halves[1].WeightedValue) / static_cast<double>(in);
        const double outLevel = out.WeightedValue / static_cast<double>(out.Count);
        const std::vector<bool> inside = InBox(times, period, duration, transitTime);
        double squares = 0;
        for (std::size_t j = 0; j < times.size(); ++j) {
            const double residual = values[j] - (inside[j] ? inLevel : outLevel);
            squares += residual * residual;
        }
        scale = std::sqrt(squares / static_cast<double>(times.size() - 2));
    }
    const auto depthOf = [&](const TBoxSums& half, double& depth, double& error) {
        if (half.Count > 0) {
            std::tie(depth, error) = DepthOf(half, out);
            error *= scale;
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

std::vector<TFoundBox> FindBoxes(std::span<const double> times, std::span<const double> values,
                                 std::span<const double> weights, const TBoxOptions& options,
                                 const TTrialGrid& grid, std::size_t count, unsigned threads,
                                 std::vector<TBoxFit>* firstScan) {
    std::vector<double> t(times.begin(), times.end());
    std::vector<double> y(values.begin(), values.end());
    std::vector<double> w(weights.begin(), weights.end());
    std::vector<TFoundBox> found;
    while (found.size() < count && t.size() >= 2) {
        TBoxLeastSquares::TSearch search = TBoxLeastSquares(t, y, w, options).Search(grid, threads);
        std::vector<TBoxFit>& fits = search.Fits;
        if (fits.empty()) {
            break;
        }
        const std::size_t best = search.Best;
        if (firstScan != nullptr && found.empty()) {
            *firstScan = fits;
        }
        if (!fits[best].Found) {
            break;
        }
        const TBoxFit& fit = fits[best];
        const double period = grid.Periods[best];
        found.push_back({period, fit, BoxStatisticsOf(t, y, w, period, fit.Duration, fit.TransitTime)});
        // The next box is looked for among the points outside this one.
        const std::vector<bool> in = InBox(t, period, fit.Duration, fit.TransitTime);
        std::size_t kept = 0;
        for (std::size_t j = 0; j < t.size(); ++j) {
            if (!in[j]) {
                t[kept] = t[j];
                y[kept] = y[j];
                if (!w.empty()) {
                    w[kept] = w[j];
                }
                ++kept;
            }
        }
        t.resize(kept);
        y.resize(kept);
        w.resize(w.empty() ? 0 : kept);
    }
    return found;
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

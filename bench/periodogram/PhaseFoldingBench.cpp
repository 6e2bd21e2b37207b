// The box search and the phase-folding statistics at the sizes their budgets are set at, on one
// thread, beside the box search by the rule at every period and the statistics on every CPU
// (threads argument 0): 10^5 points on 10^4 periods with 5 durations for the box search (the
// series bench/bls-vs-astropy.py gives astropy), 10^4 points on 10^4 periods for phase
// dispersion and conditional entropy (bench/phase-folding-vs-numpy.py's).
#include "periodogram/BoxLeastSquares.h"
#include "periodogram/ConditionalEntropy.h"
#include "periodogram/PhaseDispersion.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace zeltrovan {
namespace {

struct TBenchSeries {
    std::vector<double> T;
    std::vector<double> Y;
};

// Uniform times over span days: 1 less a box of 0.2 % at period 4.4 (0.12 long) in noise of
// 0.1 %, or a sine at period 1.7 in unit noise.
TBenchSeries Series(std::size_t points, double span, bool box) {
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> when(0, span);
    std::normal_distribution<double> noise;
    TBenchSeries series{std::vector<double>(points), std::vector<double>(points)};
    std::generate(series.T.begin(), series.T.end(), [&] { return when(random); });
    std::sort(series.T.begin(), series.T.end());
    for (std::size_t j = 0; j < points; ++j) {
        const double t = series.T[j];
        series.Y[j] =
            box ? 1 + 1e-3 * noise(random) - (std::abs(std::fmod(t - 1.1 + 2.2, 4.4) - 2.2) < 0.06 ? 2e-3 : 0)
                : std::sin(2 * std::numbers::pi * t / 1.7) + noise(random);
    }
    return series;
}

TBoxOptions BenchDurations() {
    TBoxOptions options;
    for (std::size_t k = 0; k < 5; ++k) {
        options.Durations.push_back(0.05 * std::pow(4.0, static_cast<double>(k) / 4));
    }
    return options;
}

// Arguments: points, periods.
void BM_BoxSearch(benchmark::State& state) {
    const TBenchSeries s = Series(static_cast<std::size_t>(state.range(0)), 90, true);
    const TBoxLeastSquares search(s.T, s.Y, {}, BenchDurations());
    const TTrialGrid grid = EvenFrequencyPeriods(1, 20, static_cast<std::uint32_t>(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(search.Search(grid, 1).Best);
    }
}
BENCHMARK(BM_BoxSearch)
    ->ArgNames({"points", "periods"})
    ->Args({100'000, 10'000})
    ->Unit(benchmark::kMillisecond);

// The same by the rule at every period, on a tenth of the periods.
void BM_BoxScanByTheRule(benchmark::State& state) {
    const TBenchSeries s = Series(static_cast<std::size_t>(state.range(0)), 90, true);
    const TBoxLeastSquares search(s.T, s.Y, {}, BenchDurations());
    const TTrialGrid grid = EvenFrequencyPeriods(1, 20, static_cast<std::uint32_t>(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(search.Scan(grid, 1).data());
    }
}
BENCHMARK(BM_BoxScanByTheRule)
    ->ArgNames({"points", "periods"})
    ->Args({100'000, 1'000})
    ->Unit(benchmark::kMillisecond);

// Periods from 0.5 to 20, evenly in period as the numpy comparison takes them, or evenly in
// frequency, where most are short and a fold's bins are crossed many times more.
TTrialGrid FoldingGrid(std::int64_t count, bool evenFrequency) {
    if (evenFrequency) {
        return EvenFrequencyPeriods(0.5, 20, static_cast<std::uint32_t>(count));
    }
    std::vector<double> periods(static_cast<std::size_t>(count));
    for (std::size_t k = 0; k < periods.size(); ++k) {
        periods[k] = 20 - 19.5 * static_cast<double>(k) / static_cast<double>(periods.size() - 1);
    }
    return ListedPeriods(std::move(periods));
}

// Arguments: points, periods, threads, even in frequency.
void BM_PhaseDispersion(benchmark::State& state) {
    const TBenchSeries s = Series(static_cast<std::size_t>(state.range(0)), 100, false);
    const TTrialGrid grid = FoldingGrid(state.range(1), state.range(3) != 0);
    const auto threads = static_cast<unsigned>(state.range(2));
    for (auto _ : state) {
        benchmark::DoNotOptimize(PhaseDispersion(s.T, s.Y, grid, {}, threads).data());
    }
}
BENCHMARK(BM_PhaseDispersion)
    ->ArgNames({"points", "periods", "threads", "even_frequency"})
    ->Args({10'000, 10'000, 1, 0})
    ->Args({10'000, 10'000, 0, 0})
    ->Args({10'000, 10'000, 1, 1})
    ->Unit(benchmark::kMillisecond);

void BM_ConditionalEntropy(benchmark::State& state) {
    const TBenchSeries s = Series(static_cast<std::size_t>(state.range(0)), 100, false);
    const TTrialGrid grid = FoldingGrid(state.range(1), state.range(3) != 0);
    const auto threads = static_cast<unsigned>(state.range(2));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ConditionalEntropy(s.T, s.Y, grid, {}, threads).data());
    }
}
BENCHMARK(BM_ConditionalEntropy)
    ->ArgNames({"points", "periods", "threads", "even_frequency"})
    ->Args({10'000, 10'000, 1, 0})
    ->Args({10'000, 10'000, 0, 0})
    ->Args({10'000, 10'000, 1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zeltrovan

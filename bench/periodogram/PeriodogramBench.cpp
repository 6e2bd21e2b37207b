// One Lomb–Scargle scan against the bootstrap's draws of the same series, side by side:
// 10^4 points on 10^4 frequencies, the scan on one thread, the bootstrap on one thread and on
// every CPU the process may use (threads argument 0); and the refit of the series' sine.
#include "periodogram/Bootstrap.h"
#include "periodogram/ScanMethod.h"
#include "periodogram/SineFit.h"
#include "periodogram/ZechmeisterKurster.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <random>

namespace zeltrovan {
namespace {

struct TBenchSeries {
    std::vector<double> T;
    std::vector<double> Y;
    TTrialGrid Grid;
};

TBenchSeries Series(std::size_t points, std::size_t frequencies) {
    std::mt19937_64 random(7);
    std::exponential_distribution<double> gap(100);
    std::normal_distribution<double> noise;
    TBenchSeries series;
    double t = 0;
    for (std::size_t j = 0; j < points; ++j) {
        t += gap(random);
        series.T.push_back(t);
        series.Y.push_back(0.2 * std::sin(2 * std::numbers::pi * t / 3.3) + noise(random));
    }
    const double step = 1 / (5 * (series.T.back() - series.T.front()));
    series.Grid = EvenFrequencyGrid(step / 2, step, frequencies);
    return series;
}

// Arguments: points, frequencies.
void BM_LombScargleScan(benchmark::State& state) {
    const TBenchSeries s =
        Series(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    const auto scanner = TLombScargleMethod().Prepare(s.T, {}, s.Grid, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(scanner->Scan(s.Y, 1).Power.data());
    }
}
BENCHMARK(BM_LombScargleScan)
    ->ArgNames({"points", "frequencies"})
    ->Args({10'000, 10'000})
    ->Unit(benchmark::kMillisecond);

// The whole periodogram once, its plan included, as a survey's one scan a series takes it:
// the size astropy's fast method is set beside (bench/lomb-scargle-vs-astropy.py), on one thread.
void BM_LombScarglePeriodogram(benchmark::State& state) {
    const TBenchSeries s =
        Series(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(TZechmeisterKurster(s.T, {}, s.Grid, 1).Periodogram(s.Y, 1).Power.data());
    }
}
BENCHMARK(BM_LombScarglePeriodogram)
    ->ArgNames({"points", "frequencies"})
    ->Args({1'000'000, 100'000})
    ->Unit(benchmark::kMillisecond);

// Arguments: points, frequencies, draws, threads.
void BM_Bootstrap(benchmark::State& state) {
    const TBenchSeries s =
        Series(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    const TLombScargleMethod method;
    const auto scanner = method.Prepare(s.T, {}, s.Grid, 1);
    const TSpectrum observed = scanner->Scan(s.Y, 1);
    TBootstrapOptions options;
    options.Resamples = static_cast<std::uint32_t>(state.range(2));
    options.Threads = static_cast<unsigned>(state.range(3));
    for (auto _ : state) {
        benchmark::DoNotOptimize(BootstrapFalseAlarm({method, *scanner, s.T, s.Y, {}, s.Grid},
                                                     observed.Score(observed.Best()), options));
    }
}
BENCHMARK(BM_Bootstrap)
    ->ArgNames({"points", "frequencies", "draws", "threads"})
    ->Args({10'000, 10'000, 1000, 1})
    ->Args({10'000, 10'000, 1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The refit of one sine from its linear start, as a summary's best peak takes it; every step
// evaluates the model's angles at every point. Arguments: points.
void BM_Refit(benchmark::State& state) {
    const TBenchSeries s = Series(static_cast<std::size_t>(state.range(0)), 1);
    const TSineComponent start[] = {LinearSine(s.T, s.Y, {}, 1 / 3.3)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(FitSines(s.T, s.Y, {}, start).Residuals.data());
    }
}
BENCHMARK(BM_Refit)->ArgNames({"points"})->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zeltrovan

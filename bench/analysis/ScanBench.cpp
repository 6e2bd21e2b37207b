// The period scan's correlation sums: the literal 168 extended-precision sines an interval
// against the fast evaluation, side by side on the same series.
#include "analysis/FastScan.h"
#include "analysis/LiteralScan.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace zeltrovan {
namespace {

constexpr double CentralPeriod = 1.7;

struct TScanSeries {
    std::vector<double> Times;
    std::vector<double> Residuals;
};

// Sorted random times over about a thousand periods per 100,000 intervals, noisy residuals.
TScanSeries MakeSeries(std::size_t intervals) {
    std::mt19937_64 random(intervals);
    const double span = CentralPeriod * 0.01 * static_cast<double>(intervals);
    std::uniform_real_distribution<double> time(0, span);
    std::normal_distribution<double> noise(0, 1);
    TScanSeries series;
    series.Times.resize(intervals + 1);
    std::generate(series.Times.begin(), series.Times.end(), [&] { return time(random); });
    std::sort(series.Times.begin(), series.Times.end());
    series.Residuals.resize(intervals + 1);
    std::generate(series.Residuals.begin(), series.Residuals.end(), [&] { return noise(random); });
    return series;
}

void SetIntervals(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}

void BM_LiteralScan(benchmark::State& state) {
    const TScanSeries series = MakeSeries(static_cast<std::size_t>(state.range(0)));
    const TTrialPeriods periods = MakeTrialPeriods(CentralPeriod);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LiteralCorrelationSums(series.Times, series.Residuals, periods));
    }
    SetIntervals(state);
}

void FastScan(benchmark::State& state, TScanKernel kernel, unsigned threads) {
    const TScanSeries series = MakeSeries(static_cast<std::size_t>(state.range(0)));
    const TTrialPeriods periods = MakeTrialPeriods(CentralPeriod);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            FastCorrelationSums(series.Times, series.Residuals, periods, threads, kernel));
    }
    SetIntervals(state);
    state.counters["threads"] = threads;
}

void BM_FastScanBaselineKernel(benchmark::State& state) {
    FastScan(state, TScanKernel::Baseline, 1);
}
void BM_FastScanBestKernel(benchmark::State& state) {
    FastScan(state, BestScanKernel(), 1);
}
void BM_FastScanThreaded(benchmark::State& state) {
    FastScan(state, BestScanKernel(), ScanThreadCount(static_cast<std::size_t>(state.range(0))));
}

BENCHMARK(BM_LiteralScan)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastScanBaselineKernel)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastScanBestKernel)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastScanThreaded)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace zeltrovan

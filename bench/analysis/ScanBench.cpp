// The period scan's correlation sums: the literal 168 extended-precision sines an interval
// against the fast evaluation with each kernel, and against the floor of 21 vectorised
// sine-cosine pairs an interval, side by side on the same series. Beside them the wide scan's
// sums over 10,000 periods evenly spaced in frequency, with each of its kernels.
#include "analysis/FastScan.h"
#include "analysis/LiteralScan.h"
#include "analysis/WideScan.h"

#ifdef ZELTROVAN_SCAN_FLOOR
#include "ScanFloor.h"
#endif

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <string>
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

void FastScan(benchmark::State& state, const TScanKernel& kernel, unsigned threads) {
    const TScanSeries series = MakeSeries(static_cast<std::size_t>(state.range(0)));
    const TTrialPeriods periods = MakeTrialPeriods(CentralPeriod);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            FastCorrelationSums(series.Times, series.Residuals, periods, threads, kernel));
    }
    SetIntervals(state);
    state.counters["threads"] = threads;
}

// One thread, each kernel of the table that this processor runs.
void BM_FastScanKernel(benchmark::State& state, const TScanKernel* kernel) {
    FastScan(state, *kernel, 1);
}
// The widest kernel on a given number of threads, for the crossover where threads pay.
void BM_FastScanThreads(benchmark::State& state) {
    FastScan(state, BestScanKernel(), static_cast<unsigned>(state.range(1)));
}
void BM_FastScanThreaded(benchmark::State& state) {
    FastScan(state, BestScanKernel(), ScanThreadCount(static_cast<std::size_t>(state.range(0))));
}

// The wide scan by the non-uniform FFT on one thread.
void BM_WideScan(benchmark::State& state) {
    const TScanSeries series = MakeSeries(static_cast<std::size_t>(state.range(0)));
    const TTrialGrid periods = EvenFrequencyPeriods(CentralPeriod / 2, CentralPeriod * 2, 10'000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(WideCorrelationSums(series.Times, series.Residuals, periods, 1));
    }
    SetIntervals(state);
}
BENCHMARK(BM_WideScan)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

#ifdef ZELTROVAN_SCAN_FLOOR
// 21 vectorised sine-cosine pairs per interval with the given vector width, same series.
void BM_ScanFloor(benchmark::State& state, double (*pairs)(const double*, std::size_t)) {
    const TScanSeries series = MakeSeries(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(pairs(series.Residuals.data(), series.Residuals.size() - 1));
    }
    SetIntervals(state);
}
#endif

const bool Registered = [] {
    for (const TScanKernel& kernel : ScanKernels()) {
        if (kernel.Runs()) {
            benchmark::RegisterBenchmark(("BM_FastScanKernel/" + std::string(kernel.Name)).c_str(),
                                         BM_FastScanKernel, &kernel)
                ->Arg(100'000)
                ->Arg(10'000'000)
                ->Unit(benchmark::kMillisecond);
        }
    }
#ifdef ZELTROVAN_SCAN_FLOOR
    for (const scanfloor::TScanFloor& floor : scanfloor::ScanFloors()) {
        if (floor.Runs()) {
            benchmark::RegisterBenchmark(("BM_ScanFloor/" + std::string(floor.Name)).c_str(), BM_ScanFloor,
                                         floor.Run)
                ->Arg(10'000'000)
                ->Unit(benchmark::kMillisecond);
        }
    }
#endif
    return true;
}();

BENCHMARK(BM_LiteralScan)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastScanThreads)
    ->ArgsProduct({{8'192, 16'384, 25'000, 100'000, 400'000}, {1, 2, 4}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_FastScanThreaded)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace zeltrovan

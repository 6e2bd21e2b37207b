// The type-1 transform and the even-grid sums on survey sizes, on one thread and on every CPU
// the process may use (the threads argument 0).
#include "nufft/NufftKernels.h"
#include "nufft/NufftPlan.h"
#include "nufft/PlaceKernel.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

namespace zeltrovan {
namespace {

struct TPoints {
    std::vector<double> X;
    std::vector<std::complex<double>> C;
};

TPoints RandomPoints(std::size_t count) {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> place(-std::numbers::pi, std::numbers::pi);
    std::normal_distribution<double> strength;
    TPoints points;
    for (std::size_t j = 0; j < count; ++j) {
        points.X.push_back(place(random));
        points.C.emplace_back(strength(random), strength(random));
    }
    return points;
}

// Arguments: points, modes, -log10 of the tolerance, threads.
void BM_Type1(benchmark::State& state) {
    const TPoints points = RandomPoints(static_cast<std::size_t>(state.range(0)));
    const auto modes = static_cast<std::size_t>(state.range(1));
    const TNufftType1Plan plan(modes, std::pow(10.0, -static_cast<double>(state.range(2))),
                               static_cast<unsigned>(state.range(3)));
    std::vector<std::complex<double>> out(modes);
    for (auto _ : state) {
        plan.Execute(points.X, points.C, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Type1)
    ->ArgNames({"points", "modes", "digits", "threads"})
    ->ArgsProduct({{1'000'000}, {100'000, 1'000'000}, {9, 12}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Julian dates over ten years at random times.
std::vector<double> JulianDates(std::size_t count) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> day(2455000.0, 2458650.0);
    std::vector<double> t(count);
    for (double& time : t) {
        time = day(random);
    }
    return t;
}

// The even grid of `frequencies` up to 50 cycles a day, in radians per day.
long double FrequencyStep(std::size_t frequencies) {
    return 2 * std::numbers::pi_v<long double> * 50 / static_cast<long double>(frequencies);
}
constexpr long double Epoch = 2456825;

// Julian dates, frequencies up to 50 cycles a day; arguments: points, frequencies, threads.
// The plan is made once, as a survey's files share it.
void BM_EvenGridSums(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<double> t = JulianDates(count);
    std::vector<double> w(count);
    for (std::size_t j = 0; j < count; ++j) {
        w[j] = std::sin(t[j]);
    }
    const auto frequencies = static_cast<std::size_t>(state.range(1));
    const long double step = FrequencyStep(frequencies);
    const TEvenGridPlan plan(step, step, frequencies, Epoch, 1e-12, static_cast<unsigned>(state.range(2)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(plan.Execute(t, w).data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EvenGridSums)
    ->ArgNames({"points", "frequencies", "threads"})
    ->ArgsProduct({{1'000'000}, {100'000}, {1, 0}})
    ->Args({10'000'000, 1'000'000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The times' placement alone, binning and all, on the grid of BM_EvenGridSums; arguments: points,
// frequencies, threads.
void BM_EvenGridPlace(benchmark::State& state) {
    const std::vector<double> t = JulianDates(static_cast<std::size_t>(state.range(0)));
    const auto frequencies = static_cast<std::size_t>(state.range(1));
    const long double step = FrequencyStep(frequencies);
    const TEvenGridPlan plan(step, step, frequencies, Epoch, 1e-12, static_cast<unsigned>(state.range(2)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(plan.Place(t).Rotation.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EvenGridPlace)
    ->ArgNames({"points", "frequencies", "threads"})
    ->ArgsProduct({{1'000'000}, {100'000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The per-point phases of that placement, 10^6 Julian dates on one thread, by one placement kernel:
// in blocks of 2^14 points, as the plan's threads take them.
void BM_PlaceTimes(benchmark::State& state, TPlaceBlock block) {
    constexpr std::size_t Points = 1'000'000;
    constexpr std::size_t Block = std::size_t{1} << 14;
    constexpr std::size_t Frequencies = 100'000;
    const std::vector<double> t = JulianDates(Points);
    // The plan's centre and step frequencies, omega0 = domega.
    const TDoubleDouble stepTurns = TurnsOf(FrequencyStep(Frequencies));
    const TTimePhases phases = {Sum(stepTurns, Product(stepTurns, {Frequencies / 2, 0})), stepTurns,
                                SplitLongDouble(Epoch), TNufftType1Plan(Frequencies, 1e-12, 1).GridSize()};
    TGridPoints points;
    points.Cell.resize(Points);
    points.Offset.resize(Points);
    std::vector<std::complex<double>> rotation(Points);
    for (auto _ : state) {
        for (std::size_t first = 0; first < Points; first += Block) {
            benchmark::DoNotOptimize(PlaceTimes(block, phases, t, first, std::min(Points, first + Block),
                                                points, rotation.data()));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Points));
}
// Spreading alone, 10^6 points in random order on the fine grid of 10^6 modes at 12 digits, on
// one thread, by one kernel's runs: binning included, as the type-1 plan takes it.
void BM_SpreadPoints(benchmark::State& state, const TSpreadRunTable& (*spreadRuns)() noexcept) {
    constexpr std::size_t Points = 1'000'000;
    const TPoints points = RandomPoints(Points);
    const TNufftType1Plan plan(1'000'000, 1e-12, 1);
    const TEsKernel kernel = EsKernelFor(1e-12);
    const std::size_t size = plan.GridSize();
    TGridPoints grid;
    grid.Cell.resize(Points);
    grid.Offset.resize(Points);
    for (std::size_t j = 0; j < Points; ++j) {
        const double u =
            (points.X[j] + std::numbers::pi) / (2 * std::numbers::pi) * static_cast<double>(size);
        grid.Cell[j] = static_cast<std::uint32_t>(static_cast<std::size_t>(u) % size);
        grid.Offset[j] = u - std::floor(u);
    }
    std::vector<std::complex<double>> spread(size);
    for (auto _ : state) {
        SpreadPoints(kernel, size, grid, points.C, spread.data(), 1, spreadRuns());
        benchmark::DoNotOptimize(spread.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Points));
}

// Every kernel this processor runs, by the transform's one table.
const bool KernelsRegistered = [] {
    for (const TNufftKernel& kernel : NufftKernels()) {
        if (kernel.Runs()) {
            benchmark::RegisterBenchmark(("BM_PlaceTimes/" + std::string(kernel.Name)).c_str(), BM_PlaceTimes,
                                         kernel.Run.Place)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_SpreadPoints/" + std::string(kernel.Name)).c_str(),
                                         BM_SpreadPoints, kernel.Run.SpreadRuns)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

} // namespace
} // namespace zeltrovan

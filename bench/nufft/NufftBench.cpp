// The type-1 transform and the even-grid sums on survey sizes, on one thread and on every CPU
// the process may use (the threads argument 0).
#include "nufft/NufftPlan.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <random>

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

// Julian dates over ten years at random times, frequencies up to 50 cycles a day; arguments:
// points, frequencies, threads. The plan is made once, as a survey's files share it.
void BM_EvenGridSums(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> day(2455000.0, 2458650.0);
    std::vector<double> t(count);
    std::vector<double> w(count);
    for (std::size_t j = 0; j < count; ++j) {
        t[j] = day(random);
        w[j] = std::sin(t[j]);
    }
    const auto frequencies = static_cast<std::size_t>(state.range(1));
    const long double step = 2 * std::numbers::pi_v<long double> * 50 / static_cast<long double>(frequencies);
    const TEvenGridPlan plan(step, step, frequencies, 2456825, 1e-12, static_cast<unsigned>(state.range(2)));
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

} // namespace
} // namespace zeltrovan

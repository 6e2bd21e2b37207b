// Derivative, three-sigma filter and offset removal on 10,000,000 points.
#include "analysis/Actions.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

namespace zeltrovan {
namespace {

// Times three processing steps separately, each benchmark building its own TWorkData from the same
// generator. The steps form a chain, Button5Click, Button6Click, Button7Click, so the benchmark of
// a later step first runs the earlier ones outside its timed loop. The reported rates count
// points, not calls.
constexpr std::size_t Points = 10'000'000;

class TSilentSink : public TMessageSink {
  public:
    void ShowMessage(const std::string&) override {}
};

// A noisy sine sampled at irregular, increasing times, as the reading leaves it in Series1.
TWorkData Function() {
    TWorkData data;
    // The fixed seed gives each benchmark the same points.
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> step(0.5, 1.5);
    std::normal_distribution<double> noise(0, 0.1);
    data.Series1.Reserve(Points);
    double t = 0;
    for (std::size_t i = 0; i < Points; ++i) {
        // Steps of at least 0.5 keep the times strictly increasing; they average 1, so a sine
        // period of 2 * pi * 50, about 314, holds some 314 points.
        t += step(random);
        data.Series1.Add(t, std::sin(t / 50) + noise(random), colours::Red);
    }
    return data;
}

void BM_Derivative(benchmark::State& state) {
    TWorkData data = Function();
    TSilentSink messages;
    for (auto _ : state) {
        Button5Click(data, '.', messages);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Points));
}

void BM_ThreeSigma(benchmark::State& state) {
    TWorkData data = Function();
    TSilentSink messages;
    Button5Click(data, '.', messages);
    const TSeries derivative = data.Series4;
    for (auto _ : state) {
        // Each pass filters the same saved derivative, not the previous pass's result; the copy
        // that restores it stays off the clock.
        state.PauseTiming();
        data.Series4 = derivative;
        state.ResumeTiming();
        Button6Click(data, messages);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Points));
}

void BM_OffsetRemoval(benchmark::State& state) {
    TWorkData data = Function();
    TSilentSink messages;
    Button5Click(data, '.', messages);
    Button6Click(data, messages);
    for (auto _ : state) {
        Button7Click(data, messages);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Points));
}

BENCHMARK(BM_Derivative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeSigma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetRemoval)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zeltrovan

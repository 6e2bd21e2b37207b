// The 17-significant-digit text of the batch tool's output beside C's snprintf "%.17g" and
// std::to_chars with precision 17, which give the same bytes, and the shortest text that
// reads back, the batch tool's default, on values like those of a data file: times in
// thousandths and values with four decimals.
#include "numtext/SeventeenDigits.h"
#include "numtext/ShortestDigits.h"

#include <benchmark/benchmark.h>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace zeltrovan {
namespace {

const std::vector<double>& Values() {
    static const std::vector<double> values = [] {
        std::vector<double> v;
        std::mt19937_64 random(1);
        std::uniform_real_distribution<double> value(-100, 100);
        for (int i = 0; i < 500000; ++i) {
            v.push_back(1 + i * 0.001);
            v.push_back(std::round(value(random) * 1e4) / 1e4);
        }
        return v;
    }();
    return values;
}

template <class TPut> void Run(benchmark::State& state, TPut put) {
    std::vector<char> out(Values().size() * 26 + SeventeenDigitsRoom);
    for (auto _ : state) {
        char* at = out.data();
        for (const double v : Values()) {
            at = put(at, v);
            *at++ = '\n';
        }
        benchmark::DoNotOptimize(at);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Values().size()));
}

void BM_PutSeventeenDigits(benchmark::State& state) {
    Run(state, [](char* at, double v) { return PutSeventeenDigits(at, v); });
}
void BM_PutShortestDigits(benchmark::State& state) {
    Run(state, [](char* at, double v) { return PutShortestDigits(at, v); });
}
void BM_Snprintf(benchmark::State& state) {
    Run(state, [](char* at, double v) { return at + std::snprintf(at, 32, "%.17g", v); });
}
void BM_ToCharsPrecision17(benchmark::State& state) {
    Run(state,
        [](char* at, double v) { return std::to_chars(at, at + 32, v, std::chars_format::general, 17).ptr; });
}
BENCHMARK(BM_PutSeventeenDigits);
BENCHMARK(BM_PutShortestDigits);
BENCHMARK(BM_Snprintf);
BENCHMARK(BM_ToCharsPrecision17);

} // namespace
} // namespace zeltrovan

#include "periodogram/BoxBins.h"

#include "periodogram/FoldedPhase.h"

#include <algorithm>
#include <array>
#include <limits>

namespace zeltrovan {

namespace {

// Adding a time cell's running sums costs about this share of binning a point, and the table
// takes no more cells than this many a point.
constexpr double CellCost = 0.125;
constexpr double MostCellsAPoint = 8;

// sums[i] += table[i], for both sums; with AVX2 where the processor has it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void AddRun(double* __restrict weight, double* __restrict value, const float* __restrict tableWeight,
            const float* __restrict tableValue, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        weight[i] += static_cast<double>(tableWeight[i]);
        value[i] += static_cast<double>(tableValue[i]);
    }
}

// sums[i] += the tables from each of Runs starts at i, for both sums: the sums are read and
// written once for all the runs. With AVX2 where the processor has it.
constexpr std::size_t Runs = 8;
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void AddRuns(double* __restrict weight, double* __restrict value, const float* const* tableWeights,
             const float* const* tableValues, std::size_t count) {
    std::array<const float*, Runs> w{};
    std::array<const float*, Runs> v{};
    std::copy_n(tableWeights, Runs, w.begin());
    std::copy_n(tableValues, Runs, v.begin());
    for (std::size_t i = 0; i < count; ++i) {
        double sumWeight = 0;
        double sumValue = 0;
        for (std::size_t r = 0; r < Runs; ++r) {
            sumWeight += static_cast<double>(w[r][i]);
            sumValue += static_cast<double>(v[r][i]);
        }
        weight[i] += sumWeight;
        value[i] += sumValue;
    }
}

} // namespace

TBoxBins::TBoxBins(std::span<const double> times, std::span<const double> values,
                   std::span<const double> weights, double cell, double reach)
    : FTimes(times), FValues(values), FWeights(weights), FPerCell(1 / cell),
      FReachCells(static_cast<std::size_t>(reach / cell) + 2) {
    FLeastWeight = std::numeric_limits<double>::infinity();
    for (std::size_t j = 0; j < times.size(); ++j) {
        const double w = weights.empty() ? 1.0 : weights[j];
        FTotalWeight += w;
        FTotalValue += w * values[j];
        FLeastWeight = std::min(FLeastWeight, 0.5 * w);
    }
    const double span = times.empty() ? 0 : times.back();
    const double cells = span * FPerCell + 1;
    if (!(cells <= MostCellsAPoint * static_cast<double>(times.size()))) {
        return;
    }
    const auto count = static_cast<std::size_t>(cells) + 1;
    FTableWeight.resize(count + 1);
    FTableValue.resize(count + 1);
    double weight = 0;
    double value = 0;
    std::size_t j = 0;
    for (std::size_t m = 0; m <= count; ++m) {
        for (; j < times.size() && times[j] * FPerCell < static_cast<double>(m); ++j) {
            const double w = weights.empty() ? 1.0 : weights[j];
            weight += w;
            value += w * values[j];
        }
        FTableWeight[m] = static_cast<float>(weight);
        FTableValue[m] = static_cast<float>(value);
    }
}

void TBoxFold::Fold(const TBoxBins& bins, double period) {
    FPerCell = bins.FPerCell;
    const auto cells = static_cast<std::size_t>(period * FPerCell + 0.5);
    const std::size_t reach = bins.FReachCells;
    FWeight.assign(cells + 1 + 2 * reach, 0);
    FValue.assign(cells + 1 + 2 * reach, 0);
    FOrigin = static_cast<double>(reach) + 0.5;
    const double cycles = bins.FTimes.empty() ? 0 : bins.FTimes.back() / period + 2;
    if (!bins.FTableWeight.empty() &&
        cycles * static_cast<double>(cells + 1) * CellCost < static_cast<double>(bins.FTimes.size())) {
        ByTable(bins, period, cells);
        // Each cycle's running sums are rounded to single precision once.
        FLeastWeight = std::max(bins.FLeastWeight, 0x1p-22 * bins.FTotalWeight * cycles);
    } else {
        ByPoints(bins, period, cells);
        FLeastWeight = bins.FLeastWeight;
    }
    const double totalWeight = bins.FTotalWeight;
    const double totalValue = bins.FTotalValue;
    // A phase a period on holds a cycle's points more; a period back, a cycle's less.
    for (std::size_t i = 1; i <= reach; ++i) {
        FWeight[reach - i] = FWeight[reach + cells - i] - totalWeight;
        FValue[reach - i] = FValue[reach + cells - i] - totalValue;
        FWeight[reach + cells + i] = FWeight[reach + i] + totalWeight;
        FValue[reach + cells + i] = FValue[reach + i] + totalValue;
    }
}

// The sums up to each phase cell, over the cycles, from the running sums over time at the
// cycle's start (rounded to a cell) and the cell: every cycle's share is a run of the table.
void TBoxFold::ByTable(const TBoxBins& bins, double period, std::size_t cells) {
    const std::size_t last = bins.FTableWeight.size() - 1;
    const auto cycles = static_cast<std::size_t>(bins.FTimes.back() / period) + 2;
    double* weight = &FWeight[bins.FReachCells];
    double* value = &FValue[bins.FReachCells];
    if (FZeros.size() < cells + 1) {
        FZeros.assign(cells + 1, 0);
    }
    // Cycles wholly within the table Runs at a time (the last pass's room taken by zeros),
    // then those past its end, whose cells beyond it take its last sums.
    std::array<const float*, Runs> runWeights{};
    std::array<const float*, Runs> runValues{};
    std::size_t held = 0;
    std::size_t c = 0;
    const auto flush = [&] {
        std::fill(runWeights.begin() + static_cast<std::ptrdiff_t>(held), runWeights.end(), FZeros.data());
        std::fill(runValues.begin() + static_cast<std::ptrdiff_t>(held), runValues.end(), FZeros.data());
        AddRuns(weight, value, runWeights.data(), runValues.data(), cells + 1);
        held = 0;
    };
    for (; c < cycles; ++c) {
        const auto start = static_cast<std::size_t>(static_cast<double>(c) * period * FPerCell + 0.5);
        if (start + cells > last) {
            break;
        }
        runWeights[held] = &bins.FTableWeight[start];
        runValues[held] = &bins.FTableValue[start];
        if (++held == Runs) {
            flush();
        }
    }
    if (held > 0) {
        flush();
    }
    for (; c < cycles; ++c) {
        const auto start = static_cast<std::size_t>(static_cast<double>(c) * period * FPerCell + 0.5);
        const std::size_t within = start > last ? 0 : last + 1 - start;
        AddRun(weight, value, &bins.FTableWeight[std::min(start, last)],
               &bins.FTableValue[std::min(start, last)], within);
        for (std::size_t i = within; i <= cells; ++i) {
            weight[i] += bins.FTotalWeight;
            value[i] += bins.FTotalValue;
        }
    }
}

void TBoxFold::ByPoints(const TBoxBins& bins, double period, std::size_t cells) {
    double* weight = &FWeight[bins.FReachCells];
    double* value = &FValue[bins.FReachCells];
    const double frequency = 1 / period;
    const double perCycle = period * FPerCell;
    for (std::size_t j = 0; j < bins.FTimes.size(); ++j) {
        const auto cell =
            std::min(static_cast<std::size_t>(FoldedPhase(bins.FTimes[j], frequency) * perCycle), cells - 1);
        const double w = bins.FWeights.empty() ? 1.0 : bins.FWeights[j];
        weight[cell + 1] += w;
        value[cell + 1] += w * bins.FValues[j];
    }
    for (std::size_t i = 1; i <= cells; ++i) {
        weight[i] += weight[i - 1];
        value[i] += value[i - 1];
    }
}

} // namespace zeltrovan

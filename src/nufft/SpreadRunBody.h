#pragma once

#include "nufft/SpreadKernel.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

// The spreading loop, shared by the spreading kernels: each kernel file instantiates it with
// the instruction set it is built for. Its templates have internal linkage, so that the
// instances of different files stay apart.
namespace zeltrovan {
namespace {

// The first tap of a point and where it falls: the taps are at first + i for i < width, at
// distances a - width / 2 + i from the point, a in [0, 1]. The first tap is the lowest cell
// within width / 2.
struct TFirstTap {
    std::int64_t First;
    double A;
};
template <int Width> TFirstTap FirstTap(std::uint32_t cell, double offset) noexcept {
    // Written without branches: which way a point falls is random, a mispredicted jump costs
    // more than the arithmetic.
    const std::int64_t c = cell;
    if constexpr (Width % 2 == 0) {
        const bool within = offset > 0;
        return {c - Width / 2 + within, static_cast<double>(within) - offset};
    } else {
        const bool upper = offset > 0.5;
        return {c - Width / 2 + upper, static_cast<double>(upper) + 0.5 - offset};
    }
}

// The spreading of one run (TSpreadRun). The taps' kernel values come from the per-tap polynomials by
// Horner's rule over all taps at once, and each point's taps are added as one contiguous run: both loops are
// the vectoriser's.
template <int Width>
void SpreadRun(const TEsKernel& kernel, const TSortedPoints& sorted, std::size_t first, std::size_t count,
               TSubgrid& subgrid) {
    const std::uint32_t* cell = sorted.Points.Cell.data() + first;
    const double* offset = sorted.Points.Offset.data() + first;
    const std::complex<double>* strength = sorted.Strengths.data() + first;
    constexpr int Padded = (Width + 3) / 4 * 4;
    constexpr int Degree = EsDegree(Width);
    std::int64_t low = std::numeric_limits<std::int64_t>::max();
    std::int64_t high = std::numeric_limits<std::int64_t>::min();
    for (std::size_t j = 0; j < count; ++j) {
        const std::int64_t tap = FirstTap<Width>(cell[j], offset[j]).First;
        low = std::min(low, tap);
        high = std::max(high, tap);
    }
    subgrid.Low = low;
    subgrid.Values.assign(2 * static_cast<std::size_t>(high - low + Width), 0.0);
    std::array<double, (Degree + 1) * Padded> coefficients{};
    std::copy(kernel.Coefficients.begin(), kernel.Coefficients.end(), coefficients.begin());
    // Horner's rule is a chain of dependent steps: points go through it a few at a time, so
    // that their chains overlap; they are spread one after the other, in their order.
    constexpr std::size_t Together = 4;
    for (std::size_t j0 = 0; j0 < count; j0 += Together) {
        const std::size_t here = std::min(Together, count - j0);
        std::array<TFirstTap, Together> tap{};
        std::array<double, Together> v{};
        for (std::size_t p = 0; p < here; ++p) {
            tap[p] = FirstTap<Width>(cell[j0 + p], offset[j0 + p]);
            v[p] = 2 * tap[p].A - 1;
        }
        double taps[Together][Padded];
        for (std::size_t p = 0; p < Together; ++p) {
            for (int i = 0; i < Padded; ++i) {
                taps[p][i] = coefficients[static_cast<std::size_t>(i)];
            }
        }
        for (int d = 1; d <= Degree; ++d) {
            for (std::size_t p = 0; p < Together; ++p) {
                for (int i = 0; i < Padded; ++i) {
                    taps[p][i] = taps[p][i] * v[p] + coefficients[static_cast<std::size_t>(d * Padded + i)];
                }
            }
        }
        for (std::size_t p = 0; p < here; ++p) {
            const double re = strength[j0 + p].real();
            const double im = strength[j0 + p].imag();
            double* values = subgrid.Values.data() + 2 * (tap[p].First - low);
            for (int i = 0; i < Width; ++i) {
                values[2 * i] += re * taps[p][i];
                values[2 * i + 1] += im * taps[p][i];
            }
        }
    }
}

template <std::size_t... Widths> constexpr TSpreadRunTable SpreadRunTable(std::index_sequence<Widths...>) {
    return {SpreadRun<static_cast<int>(Widths) + 2>...};
}

// Row w - 2 for the width w.
constexpr TSpreadRunTable SpreadRunsOfThisFile =
    SpreadRunTable(std::make_index_sequence<TEsKernel::MaxWidth - 1>());

} // namespace
} // namespace zeltrovan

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

// The spreading of one run (TSpreadRun). The kernel is even, so tap Width - 1 - i at v is tap i at -v: each
// tap polynomial of the lower half is split into its even and odd parts, both polynomials in v^2 of half the
// degree, and E + v O, E - v O give a pair of taps. Half the Horner steps of those over every power and tap,
// run over the lower half's taps at once, and each point's taps are added as one contiguous run for each
// strength vector: these loops are the vectoriser's.
template <int Width, std::size_t Strengths>
void SpreadRun(const TEsKernel& kernel, const TGridPoints& binned, const TSpreadSource& source,
               std::size_t first, std::size_t count, TSubgrid* subgrids) {
    const std::uint32_t* cell = binned.Cell.data() + first;
    const double* offset = binned.Offset.data() + first;
    const std::complex<double>* rotation = source.Rotation + first;
    constexpr int Half = (Width + 1) / 2;
    constexpr int Padded = (Half + 3) / 4 * 4;
    constexpr int Degree = EsDegree(Width);
    // Powers Degree - d, highest first: the even part's in v^2 and the odd part's over v.
    constexpr int EvenTerms = Degree / 2 + 1;
    constexpr int OddTerms = (Degree + 1) / 2;
    std::int64_t low = std::numeric_limits<std::int64_t>::max();
    std::int64_t high = std::numeric_limits<std::int64_t>::min();
    for (std::size_t j = 0; j < count; ++j) {
        const std::int64_t tap = FirstTap<Width>(cell[j], offset[j]).First;
        low = std::min(low, tap);
        high = std::max(high, tap);
    }
    for (std::size_t target = 0; target < Strengths; ++target) {
        subgrids[target].Low = low;
        subgrids[target].Values.assign(2 * static_cast<std::size_t>(high - low + Width), 0.0);
    }
    std::array<double, EvenTerms * Padded> even{};
    std::array<double, OddTerms * Padded> odd{};
    for (int d = 0; d <= Degree; ++d) {
        const int power = Degree - d;
        for (int i = 0; i < Half; ++i) {
            const double value = kernel.Coefficients[static_cast<std::size_t>(d * kernel.PaddedWidth + i)];
            if (power % 2 == 0) {
                even[static_cast<std::size_t>((EvenTerms - 1 - power / 2) * Padded + i)] = value;
            } else {
                odd[static_cast<std::size_t>((OddTerms - 1 - power / 2) * Padded + i)] = value;
            }
        }
    }
    // Horner's rule is a chain of dependent steps: points go through it a few at a time, so
    // that their chains overlap; they are spread one after the other, in their order.
    constexpr std::size_t Together = 4;
    for (std::size_t j0 = 0; j0 < count; j0 += Together) {
        const std::size_t here = std::min(Together, count - j0);
        std::array<TFirstTap, Together> tap{};
        std::array<double, Together> v{};
        std::array<double, Together> s{};
        for (std::size_t p = 0; p < here; ++p) {
            tap[p] = FirstTap<Width>(cell[j0 + p], offset[j0 + p]);
            v[p] = 2 * tap[p].A - 1;
            s[p] = v[p] * v[p];
        }
        double e[Together][Padded];
        double o[Together][Padded];
        for (std::size_t p = 0; p < Together; ++p) {
            for (int i = 0; i < Padded; ++i) {
                e[p][i] = even[static_cast<std::size_t>(i)];
                o[p][i] = odd[static_cast<std::size_t>(i)];
            }
        }
        for (int d = 1; d < EvenTerms; ++d) {
            for (std::size_t p = 0; p < Together; ++p) {
                for (int i = 0; i < Padded; ++i) {
                    e[p][i] = e[p][i] * s[p] + even[static_cast<std::size_t>(d * Padded + i)];
                }
            }
        }
        for (int d = 1; d < OddTerms; ++d) {
            for (std::size_t p = 0; p < Together; ++p) {
                for (int i = 0; i < Padded; ++i) {
                    o[p][i] = o[p][i] * s[p] + odd[static_cast<std::size_t>(d * Padded + i)];
                }
            }
        }
        for (std::size_t p = 0; p < here; ++p) {
            double taps[2 * Padded];
            for (int i = 0; i < Padded; ++i) {
                const double vo = v[p] * o[p][i];
                taps[i] = e[p][i] + vo;
                taps[2 * Padded - 1 - i] = e[p][i] - vo;
            }
            // Tap Width - 1 - i sits at 2 Padded - 1 - i of the reversed upper half.
            const double* upper = taps + 2 * Padded - Width;
            const std::size_t j = first + j0 + p;
            const std::size_t own = source.Order == nullptr ? j : source.Order[j];
            const std::complex<double> turn = rotation[j0 + p];
            for (std::size_t target = 0; target < Strengths; ++target) {
                const double strength = source.Strengths[target][own];
                const double re = strength * turn.real();
                const double im = strength * turn.imag();
                double* values = subgrids[target].Values.data() + 2 * (tap[p].First - low);
                for (int i = 0; i < Half; ++i) {
                    values[2 * i] += re * taps[i];
                    values[2 * i + 1] += im * taps[i];
                }
                for (int i = Half; i < Width; ++i) {
                    values[2 * i] += re * upper[i];
                    values[2 * i + 1] += im * upper[i];
                }
            }
        }
    }
}

template <int Width, std::size_t... Strengths>
constexpr std::array<TSpreadRun, MaxSpreadTogether> SpreadRunRow(std::index_sequence<Strengths...>) {
    return {SpreadRun<Width, Strengths + 1>...};
}

template <std::size_t... Widths> constexpr TSpreadRunTable SpreadRunTable(std::index_sequence<Widths...>) {
    return {SpreadRunRow<static_cast<int>(Widths) + 2>(std::make_index_sequence<MaxSpreadTogether>())...};
}

// Row w - 2 for the width w, column s - 1 for s strength vectors.
constexpr TSpreadRunTable SpreadRunsOfThisFile =
    SpreadRunTable(std::make_index_sequence<TEsKernel::MaxWidth - 1>());

} // namespace
} // namespace zeltrovan

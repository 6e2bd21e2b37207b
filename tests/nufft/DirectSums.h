#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace zeltrovan::testing {

using TExactComplex = std::complex<long double>;

// sum_j c_j e^{i k x_j} for k = firstMode .. firstMode + count - 1, in long double: each point's
// exact start and step, then rotation, re-anchored every few dozen modes.
inline std::vector<TExactComplex> DirectType1(std::span<const double> x,
                                              std::span<const std::complex<double>> c, long firstMode,
                                              std::size_t count) {
    std::vector<TExactComplex> sums(count);
    for (std::size_t j = 0; j < x.size(); ++j) {
        const long double xj = x[j];
        const TExactComplex step(std::cos(xj), std::sin(xj));
        const TExactComplex cj(c[j].real(), c[j].imag());
        TExactComplex turn;
        for (std::size_t m = 0; m < count; ++m) {
            if (m % 32 == 0) {
                const long double angle = static_cast<long double>(firstMode + static_cast<long>(m)) * xj;
                turn = {std::cos(angle), std::sin(angle)};
            }
            sums[m] += cj * turn;
            turn *= step;
        }
    }
    return sums;
}

// sum_j c_j e^{i (omega0 + k domega) (t_j - epoch)} for k = 0 .. count - 1, in long double: the
// phase of each point at every 32nd frequency exactly, rotation by its step between.
inline std::vector<TExactComplex> DirectEvenGrid(std::span<const double> t,
                                                 std::span<const std::complex<double>> c, long double omega0,
                                                 long double domega, std::size_t count, long double epoch) {
    std::vector<TExactComplex> sums(count);
    for (std::size_t j = 0; j < t.size(); ++j) {
        const long double since = t[j] - epoch;
        const TExactComplex step(std::cos(domega * since), std::sin(domega * since));
        const TExactComplex cj(c[j].real(), c[j].imag());
        TExactComplex turn;
        for (std::size_t k = 0; k < count; ++k) {
            if (k % 32 == 0) {
                const long double angle = (omega0 + static_cast<long double>(k) * domega) * since;
                turn = {std::cos(angle), std::sin(angle)};
            }
            sums[k] += cj * turn;
            turn *= step;
        }
    }
    return sums;
}

// A value's bits, to compare results that must agree exactly.
inline std::array<std::uint64_t, 2> Bits(std::complex<double> value) {
    return std::bit_cast<std::array<std::uint64_t, 2>>(value);
}

// The largest |approximate - exact| over the largest |exact|.
inline double RelativeMaxError(std::span<const std::complex<double>> approximate,
                               std::span<const TExactComplex> exact) {
    long double largest = 0;
    long double error = 0;
    for (std::size_t k = 0; k < exact.size(); ++k) {
        largest = std::max(largest, std::abs(exact[k]));
        error =
            std::max(error, std::abs(TExactComplex(approximate[k].real(), approximate[k].imag()) - exact[k]));
    }
    return static_cast<double>(error / largest);
}

// The same seeded shuffle of arrays of one length, element j of each staying together.
template <class TFirst, class... TArrays>
void ShuffleTogether(std::uint64_t seed, TFirst& first, TArrays&... arrays) {
    std::mt19937_64 random(seed);
    const std::size_t count = first.size();
    for (std::size_t j = count; j-- > 1;) {
        const std::size_t other = random() % (j + 1);
        std::swap(first[j], first[other]);
        (std::swap(arrays[j], arrays[other]), ...);
    }
}

} // namespace zeltrovan::testing

#pragma once

#include <cmath>
#include <complex>
#include <cstddef>

namespace zeltrovan {

// Weighted sums at the multiples of one frequency, W[m] = sum w e^{i m omega tau} for m = 0 ..
// 2 K, and from them the weighted products of the harmonic columns cos h omega tau and
// sin h omega tau (columns 2 (h - 1) and 2 (h - 1) + 1) that a K-term fit's matrix holds.
struct THarmonicWeights {
    const std::complex<long double>* Weights;

    // cos and sin sums at m omega for any whole m, negative too.
    long double Cos(long double m) const { return Weights[static_cast<std::size_t>(std::fabs(m))].real(); }
    long double Sin(long double m) const {
        const long double s = Weights[static_cast<std::size_t>(std::fabs(m))].imag();
        return m < 0 ? -s : s;
    }
    // Column i's weighted sum.
    long double Column(std::size_t i) const {
        const auto h = static_cast<long double>(i / 2 + 1);
        return i % 2 == 0 ? Cos(h) : Sin(h);
    }
    // The weighted sum of columns i and j multiplied, not centred: cos a cos b = (cos (a - b) +
    // cos (a + b)) / 2, sin a sin b = (cos (a - b) - cos (a + b)) / 2, sin a cos b = (sin (a + b)
    // + sin (a - b)) / 2.
    long double Product(std::size_t i, std::size_t j) const {
        const auto a = static_cast<long double>(i / 2 + 1), b = static_cast<long double>(j / 2 + 1);
        const bool cosA = i % 2 == 0, cosB = j % 2 == 0;
        return cosA && cosB     ? (Cos(a - b) + Cos(a + b)) / 2
               : !cosA && !cosB ? (Cos(a - b) - Cos(a + b)) / 2
               : cosA           ? (Sin(a + b) + Sin(b - a)) / 2
                                : (Sin(a + b) + Sin(a - b)) / 2;
    }
};

} // namespace zeltrovan

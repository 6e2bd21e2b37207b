#pragma once

#include <cstddef>
#include <vector>

namespace zeltrovan {

// The "exponential of semicircle" kernel of Barnett, Magland & af Klinteberg (2019),
// phi(z) = exp(Beta (sqrt(1 - z^2) - 1)) on |z| <= 1, spread over Width fine-grid points on a
// grid upsampled by 2.
//
// A point whose first tap sits at distance a - Width/2 (a in [0, 1]) has its taps at
// z_i = 2 (a + i) / Width - 1. Per tap, phi(z_i) is a polynomial of Degree in v = 2a - 1, held
// as Coefficients[d * PaddedWidth + i] for the power Degree - d (highest first, for Horner),
// zero beyond Width: one Horner step serves all taps at once.
struct TEsKernel {
    static constexpr int MaxWidth = 16;
    int Width = 0;
    int PaddedWidth = 0;
    int Degree = 0;
    double Beta = 0;
    std::vector<double> Coefficients;
};

// The polynomials' degree for a width: enough that they stay within a small part of the
// tolerance that width stands for.
constexpr int EsDegree(int width) noexcept {
    return width + 3;
}

// The narrowest kernel whose transform stays within `tolerance` of the largest mode on every
// mode: Width = ceil(log10(1 / tolerance)) + 2, from 2 to MaxWidth, and Beta = 2.30 Width. The
// paper's width, one less, reaches the tolerance in the mean over the modes, but misses it by
// up to 7 times at the band's edges (|k| near M/2), which a scan's last periods are.
// Throws std::invalid_argument unless 0 < tolerance < 1.
TEsKernel EsKernelFor(double tolerance);

// phi(z), literally.
long double EsKernelValue(const TEsKernel& kernel, long double z) noexcept;

// 1 / p_k for k = 0 .. maxMode, where p_k = (Width / 2) Integral_{-1}^{1} phi(z) cos(k pi Width z / gridSize)
// dz is what spreading onto gridSize points and the FFT multiply mode k by; Gauss-Legendre quadrature of 2 (2
// + 1.5 Width) nodes. On `threads` threads, the same bits on any number.
std::vector<double> EsInverseCorrections(const TEsKernel& kernel, std::size_t gridSize, std::size_t maxMode,
                                         unsigned threads);

} // namespace zeltrovan

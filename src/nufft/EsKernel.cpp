#include "nufft/EsKernel.h"

#include "nufft/GaussLegendre.h"
#include "nufft/NufftParts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <mutex>
#include <numbers>
#include <stdexcept>

namespace zeltrovan {

namespace {

// Modes whose cosines come from one exact start and then by rotation: the rotation's rounding
// grows by about one unit in the last place a step.
constexpr std::size_t ModesPerStart = 16;

// Chebyshev interpolation of f on [-1, 1] at count nodes, as monomial coefficients, lowest
// power first; in extended precision, where the conversion's cancellation stays far below a
// double's rounding (the kernel is smooth over one grid interval and its coefficients fall).
template <class TFunction> std::vector<long double> MonomialInterpolant(std::size_t count, TFunction f) {
    const long double pi = std::numbers::pi_v<long double>;
    const long double n = static_cast<long double>(count);
    std::vector<long double> values(count);
    for (std::size_t m = 0; m < count; ++m) {
        values[m] = f(std::cos(pi * (static_cast<long double>(m) + 0.5L) / n));
    }
    std::vector<long double> monomial(count, 0);
    // The monomial coefficients of T_{j-1} and T_j as j runs.
    std::vector<long double> older(count, 0);
    std::vector<long double> old(count, 0);
    for (std::size_t j = 0; j < count; ++j) {
        std::vector<long double> current(count, 0);
        if (j == 0) {
            current[0] = 1;
        } else if (j == 1) {
            current[1] = 1;
        } else {
            for (std::size_t p = 0; p < count; ++p) {
                // T_j = 2 v T_{j-1} - T_{j-2}, where multiplying by v moves each coefficient up
                // one power. From [0, 1, 0] and [1, 0, 0] comes [-1, 0, 2], which is 2 v^2 - 1.
                current[p] = (p > 0 ? 2 * old[p - 1] : 0) - older[p];
            }
        }
        long double chebyshev = 0;
        for (std::size_t m = 0; m < count; ++m) {
            chebyshev += values[m] * std::cos(pi * static_cast<long double>(j) *
                                              (static_cast<long double>(m) + 0.5L) / n);
        }
        // Discrete orthogonality at the nodes: the squares of T_0 sum to n and those of the others
        // to n / 2, hence 1 / n and 2 / n.
        chebyshev *= (j == 0 ? 1 : 2) / n;
        for (std::size_t p = 0; p < count; ++p) {
            monomial[p] += chebyshev * current[p];
        }
        // old must be handed on before current replaces it.
        older = std::move(old);
        old = std::move(current);
    }
    return monomial;
}

} // namespace

namespace {

// The kernel of one width: its polynomials fitted afresh, in extended precision.
TEsKernel BuildEsKernel(int width) {
    TEsKernel kernel;
    kernel.Width = width;
    kernel.PaddedWidth = (width + 3) / 4 * 4;
    kernel.Beta = 2.30 * width;
    kernel.Degree = EsDegree(width);
    const int padded = kernel.PaddedWidth;
    kernel.Coefficients.assign(static_cast<std::size_t>((kernel.Degree + 1) * padded), 0.0);
    for (int i = 0; i < width; ++i) {
        const std::vector<long double> monomial =
            MonomialInterpolant(static_cast<std::size_t>(kernel.Degree + 1), [&](long double v) {
                const long double a = (v + 1) / 2;
                return EsKernelValue(kernel, 2 * (a + i) / width - 1);
            });
        for (int d = 0; d <= kernel.Degree; ++d) {
            kernel.Coefficients[static_cast<std::size_t>(d * padded + i)] =
                static_cast<double>(monomial[static_cast<std::size_t>(kernel.Degree - d)]);
        }
    }
    return kernel;
}

} // namespace

TEsKernel EsKernelFor(double tolerance) {
    if (!(tolerance > 0 && tolerance < 1)) {
        throw std::invalid_argument("NUFFT tolerance outside (0, 1)");
    }
    const int width =
        std::clamp(static_cast<int>(std::ceil(std::log10(1 / tolerance))) + 2, 2, TEsKernel::MaxWidth);
    // Fitted once a width for the process: a survey makes plans for every file, and the fit
    // of a wide kernel costs more than a small file's whole transform. A few kilobytes each.
    static std::array<std::once_flag, TEsKernel::MaxWidth + 1> fitted;
    static std::array<TEsKernel, TEsKernel::MaxWidth + 1> kernels;
    const auto w = static_cast<std::size_t>(width);
    std::call_once(fitted[w], [&] { kernels[w] = BuildEsKernel(width); });
    return kernels[w];
}

long double EsKernelValue(const TEsKernel& kernel, long double z) noexcept {
    if (!(std::fabs(z) <= 1)) {
        return 0;
    }
    // (1 - z)(1 + z) keeps the digits that 1 - z^2 would lose to cancellation near the kernel's
    // edges.
    return std::exp(static_cast<long double>(kernel.Beta) * (std::sqrt((1 - z) * (1 + z)) - 1));
}

std::vector<double> EsInverseCorrections(const TEsKernel& kernel, std::size_t gridSize, std::size_t maxMode,
                                         unsigned threads) {
    const std::size_t positive = 2 + static_cast<std::size_t>(3 * kernel.Width / 2);
    const TQuadratureRule rule = GaussLegendreRule(2 * positive);
    // The positive half of the symmetric rule, with the kernel's value folded into the weight.
    std::vector<double> scale(positive);
    std::vector<double> angle(positive);
    const long double alpha =
        std::numbers::pi_v<long double> * kernel.Width / static_cast<long double>(gridSize);
    for (std::size_t q = 0; q < positive; ++q) {
        const long double z = rule.Nodes[positive + q];
        // The rule's other half mirrors this one, so the sum counts twice and the factor Width / 2
        // becomes Width.
        scale[q] = static_cast<double>(kernel.Width * rule.Weights[positive + q] * EsKernelValue(kernel, z));
        angle[q] = static_cast<double>(alpha * z);
    }
    std::vector<double> inverse(maxMode + 1);
    const std::size_t starts = maxMode / ModesPerStart + 1;
    // The split is by whole runs of ModesPerStart modes, each restarted from its own angle, so a
    // mode's bits do not depend on the thread count. With maxMode = 40 there are 3 runs: 0-15,
    // 16-31 and 32-40.
    ForEachNufftPart(starts, threads, [&](std::size_t first, std::size_t last) {
        std::vector<std::complex<double>> rotation(positive);
        std::vector<std::complex<double>> step(positive);
        for (std::size_t q = 0; q < positive; ++q) {
            step[q] = std::polar(1.0, angle[q]);
        }
        for (std::size_t s = first; s < last; ++s) {
            const std::size_t k0 = s * ModesPerStart;
            for (std::size_t q = 0; q < positive; ++q) {
                rotation[q] = std::polar(1.0, static_cast<double>(k0) * angle[q]);
            }
            for (std::size_t k = k0; k < std::min(k0 + ModesPerStart, maxMode + 1); ++k) {
                double p = 0;
                for (std::size_t q = 0; q < positive; ++q) {
                    p += scale[q] * rotation[q].real();
                    rotation[q] *= step[q];
                }
                inverse[k] = 1 / p;
            }
        }
    });
    return inverse;
}

} // namespace zeltrovan

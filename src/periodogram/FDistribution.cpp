/*
 * Computes the F-distribution's cumulative probability by mapping x to z in (0, 1) and evaluating
 * the regularized incomplete beta function there. That function picks the side on which its
 * continued fraction converges fast.
 */
#include "periodogram/FDistribution.h"

#include <array>
#include <cmath>

namespace zeltrovan {

namespace {

// The continued fraction of I_z(a, b) / (z^a (1 - z)^b / (a B(a, b))), for z < (a + 1) / (a + b + 2).
double BetaFraction(double z, double a, double b) {
    constexpr int MostTerms = 10'000;
    constexpr double Tiny = 1e-300;
    constexpr double Settled = 1e-16;
    double c = 1;
    double d = 1 - (a + b) * z / (a + 1);
    // Keeps a vanishing denominator from dividing by zero; c gets the same guard below.
    d = 1 / (std::abs(d) < Tiny ? Tiny : d);
    double fraction = d;
    for (int m = 1; m <= MostTerms; ++m) {
        const double twoM = 2.0 * m;
        // The even and the odd step of the fraction.
        const std::array<double, 2> terms = {m * (b - m) * z / ((a + twoM - 1) * (a + twoM)),
                                             -(a + m) * (a + b + m) * z / ((a + twoM) * (a + twoM + 1))};
        for (const double term : terms) {
            d = 1 + term * d;
            d = 1 / (std::abs(d) < Tiny ? Tiny : d);
            c = 1 + term / c;
            c = std::abs(c) < Tiny ? Tiny : c;
            fraction *= c * d;
        }
        // The tolerance is finer than the spacing of doubles next to 1, so the loop ends once the
        // factor rounds to 1, or at MostTerms.
        if (std::abs(c * d - 1) < Settled) {
            break;
        }
    }
    return fraction;
}

} // namespace

double RegularizedIncompleteBeta(double z, double a, double b) {
    if (z <= 0) {
        return 0;
    }
    if (z >= 1) {
        return 1;
    }
    // Taken in logarithms because the gamma functions overflow for large a or b.
    const double logFront =
        std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(z) + b * std::log1p(-z);
    if (z < (a + 1) / (a + b + 2)) {
        return std::exp(logFront) * BetaFraction(z, a, b) / a;
    }
    // Uses I_z(a, b) = 1 - I_{1-z}(b, a). For x = 4 and d1 = d2 = 2, z is 0.8 and a = b = 1, past
    // the threshold of 0.5, so the result is 1 - 0.2 = 0.8.
    return 1 - std::exp(logFront) * BetaFraction(1 - z, b, a) / b;
}

double FDistributionCdf(double x, double d1, double d2) {
    if (!(x > 0)) {
        return 0;
    }
    return RegularizedIncompleteBeta(d1 * x / (d1 * x + d2), d1 / 2, d2 / 2);
}

} // namespace zeltrovan

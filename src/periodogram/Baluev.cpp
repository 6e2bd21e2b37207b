#include "periodogram/Baluev.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zeltrovan {

namespace {

// gamma(n) = sqrt(2 / n) Gamma(n / 2) / Gamma((n - 1) / 2) through the ratio's recurrence
// r(n + 2) = r(n) n / (n - 1) from r(2) = 1 / sqrt(pi) and r(3) = sqrt(pi) / 2: no global
// state (lgamma's sign is one) and no overflow of the Gamma functions themselves.
long double BaluevGamma(std::size_t n) {
    const long double sqrtPi = std::sqrt(std::numbers::pi_v<long double>);
    long double ratio = n % 2 == 0 ? 1 / sqrtPi : sqrtPi / 2;
    for (std::size_t m = n % 2 == 0 ? 2 : 3; m < n; m += 2) {
        ratio *= static_cast<long double>(m) / static_cast<long double>(m - 1);
    }
    return std::sqrt(2.0L / static_cast<long double>(n)) * ratio;
}

} // namespace

double BaluevFalseAlarmProbability(double Z, std::size_t N, double fMax, long double D_t) {
    if (N < 5) {
        return 1;
    }
    const long double z = std::clamp(static_cast<long double>(Z), 0.0L, 1.0L);
    const auto N_H = static_cast<long double>(N - 1);
    const auto N_K = static_cast<long double>(N - 3);
    const long double T_eff = std::sqrt(4 * std::numbers::pi_v<long double> * D_t);
    const long double W = fMax * T_eff;
    const long double fap_single = std::pow(1 - z, N_K / 2);
    const long double tau = BaluevGamma(N - 1) * W * std::pow(1 - z, (N_K - 1) / 2) * std::sqrt(N_H * z / 2);
    return static_cast<double>(-std::expm1(-tau) + fap_single * std::exp(-tau));
}

} // namespace zeltrovan

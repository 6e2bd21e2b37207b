/*
 * Builds a quadrature rule root by root: an estimate is refined by Newton steps, each evaluating
 * the Legendre polynomial and its derivative by recurrence. Half the roots are computed and the
 * others mirrored, so nodes and weights come out symmetric. A count of 0 gives an empty rule.
 */
#include "nufft/GaussLegendre.h"

#include <cmath>
#include <numbers>

namespace zeltrovan {

TQuadratureRule GaussLegendreRule(std::size_t count) {
    TQuadratureRule rule;
    rule.Nodes.resize(count);
    rule.Weights.resize(count);
    const long double n = static_cast<long double>(count);
    // For count 5, i runs over 0, 1, 2; the last is the middle root near 0, where both writes
    // below hit index 2.
    for (std::size_t i = 0; i < (count + 1) / 2; ++i) {
        // Tricomi's estimate of the i-th largest root, then Newton on P_n.
        long double x =
            std::cos(std::numbers::pi_v<long double> * (static_cast<long double>(i) + 0.75L) / (n + 0.5L));
        long double derivative = 1;
        for (int iteration = 0; iteration < 100; ++iteration) {
            long double previous = 1;
            long double value = x;
            for (std::size_t k = 2; k <= count; ++k) {
                const long double kk = static_cast<long double>(k);
                const long double next = ((2 * kk - 1) * x * value - (kk - 1) * previous) / kk;
                previous = value;
                value = next;
            }
            // After the recurrence value is P_n(x) and previous is P_(n-1)(x), which together give
            // the derivative without a second recurrence. For count 1 the loop is skipped and they
            // are x and 1.
            derivative = n * (x * value - previous) / (x * x - 1);
            const long double step = value / derivative;
            x -= step;
            if (std::fabs(step) <= 4e-19L) {
                break;
            }
        }
        const long double weight = 2 / ((1 - x * x) * derivative * derivative);
        rule.Nodes[count - 1 - i] = x;
        rule.Nodes[i] = -x;
        rule.Weights[count - 1 - i] = weight;
        rule.Weights[i] = weight;
    }
    return rule;
}

} // namespace zeltrovan

#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <vector>

namespace zeltrovan::testing {

// A periodogram against an oracle of its model's least-squares power, at every stride-th grid
// point and the highest peak: within 1e-9 of the oracle's largest there, where the oracle says
// its power is defined (it may not be at one point in fifty), and that largest above least, so
// that the check has a scale. oracle(k) gives the power at point k and whether it is defined.
template <class TPower, class TOracle>
void ExpectPowerLikeTheOracle(const TPower& power, std::size_t stride, long double least, TOracle oracle) {
    std::vector<std::size_t> checked;
    for (std::size_t k = 0; k < power.size(); k += stride) {
        checked.push_back(k);
    }
    checked.push_back(static_cast<std::size_t>(std::max_element(power.begin(), power.end()) - power.begin()));
    long double largest = 0;
    double worst = 0;
    std::size_t unconditioned = 0;
    for (const std::size_t k : checked) {
        const auto [exact, conditioned] = oracle(k);
        if (!conditioned) {
            ++unconditioned;
            continue;
        }
        largest = std::max(largest, exact);
        worst = std::max(worst, static_cast<double>(std::fabs(power[k] - exact)));
    }
    ASSERT_GT(largest, least);
    EXPECT_LE(unconditioned, checked.size() / 50);
    EXPECT_LE(worst, 1e-9 * static_cast<double>(largest));
}

} // namespace zeltrovan::testing

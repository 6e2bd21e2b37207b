#pragma once

#include <cstddef>
#include <vector>

namespace zeltrovan {

// The Gauss-Legendre rule of `count` nodes on [-1, 1], nodes ascending, computed by Newton's
// method on the Legendre polynomial in extended precision.
struct TQuadratureRule {
    std::vector<long double> Nodes;
    std::vector<long double> Weights;
};
TQuadratureRule GaussLegendreRule(std::size_t count);

} // namespace zeltrovan

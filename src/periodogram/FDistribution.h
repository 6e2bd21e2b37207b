#pragma once

namespace zeltrovan {

// P(X <= x) for X of the F-distribution with d1 and d2 degrees of freedom (both positive), from
// the regularized incomplete beta function I_{d1 x / (d1 x + d2)}(d1 / 2, d2 / 2); 0 for x <= 0.
double FDistributionCdf(double x, double d1, double d2);

// The regularized incomplete beta function I_z(a, b) for z in [0, 1], a, b > 0, by its
// continued fraction (Lentz's method) on the side where it converges fast.
double RegularizedIncompleteBeta(double z, double a, double b);

} // namespace zeltrovan

/*
 * Instantiates the shared rotation loop with fused multiply-adds, whose single rounding can make
 * last bits differ from the plain loop's.
 */
#include "analysis/WideRotation.h"

namespace zeltrovan {

void RotateRunX86Avx2(double* cosine, double* sine, const double* stepCos, const double* stepSin,
                      const double* weight, std::size_t count, double (*sinTile)[WideLanes],
                      double (*cosTile)[WideLanes]) {
    RotateRunBody<true>(cosine, sine, stepCos, stepSin, weight, count, sinTile, cosTile);
}

} // namespace zeltrovan

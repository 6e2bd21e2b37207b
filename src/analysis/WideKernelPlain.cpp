/*
 * Instantiates the shared rotation loop with each multiply-add written as a plain product and sum,
 * not an explicit fused call.
 */
#include "analysis/WideRotation.h"

namespace zeltrovan {

void RotateRunPlain(double* cosine, double* sine, const double* stepCos, const double* stepSin,
                    const double* weight, std::size_t count, double (*sinTile)[WideLanes],
                    double (*cosTile)[WideLanes]) {
    RotateRunBody<false>(cosine, sine, stepCos, stepSin, weight, count, sinTile, cosTile);
}

} // namespace zeltrovan

/*
 * Gives the shared placement loop, which has internal linkage, an externally callable name for the
 * plain build.
 */
#include "nufft/PlaceBlockBody.h"

namespace zeltrovan {

bool PlainPlaceBlock(const TTimePhases& phases, const double* t, std::size_t count, std::uint32_t* cell,
                     double* offset, std::complex<double>* rotation) {
    return PlaceBlockOfThisFile(phases, t, count, cell, offset, rotation);
}

} // namespace zeltrovan

#include "nufft/PlaceBlockBody.h"

namespace zeltrovan {

// Built for AVX-512 in a file of its own; called only once the processor has reported it.
bool Avx512PlaceBlock(const TTimePhases& phases, const double* t, std::size_t count, std::uint32_t* cell,
                      double* offset, std::complex<double>* rotation) {
    return PlaceBlockOfThisFile(phases, t, count, cell, offset, rotation);
}

} // namespace zeltrovan

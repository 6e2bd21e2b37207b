#include "nufft/PlaceKernel.h"

namespace zeltrovan {

// Processors other than x86-64 run the plain loop, which the compiler vectorises for the
// target's own vector unit.
std::vector<TPlaceKernel> RunnablePlaceKernels() {
    return {TPlaceKernel::Plain};
}

TPlaceBlock PlaceBlockOf(TPlaceKernel) noexcept {
    return PlainPlaceBlock;
}

} // namespace zeltrovan

#include "nufft/SpreadKernel.h"

namespace zeltrovan {

// Processors other than x86-64 run the plain loops, which the compiler vectorises for the
// target's own vector unit.
std::vector<TSpreadKernel> RunnableSpreadKernels() {
    return {TSpreadKernel::Plain};
}

const TSpreadRunTable& SpreadRuns(TSpreadKernel) noexcept {
    return PlainSpreadRuns();
}

} // namespace zeltrovan

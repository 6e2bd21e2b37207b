#include "analysis/WideRotation.h"

namespace zeltrovan {

// Processors other than x86-64 run the plain loop, which the compiler vectorises for the
// target's own vector unit.
TWideKernel BestWideKernel() noexcept {
    return TWideKernel::Plain;
}

TWideRunKernel WideRunKernel(TWideKernel) noexcept {
    return RotateRunPlain;
}

} // namespace zeltrovan

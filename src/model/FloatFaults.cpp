#include "model/FloatFaults.h"

#include "model/Failure.h"

#include <cfenv>

namespace zeltrovan {

void ClearFloatFaults() noexcept {
    std::feclearexcept(FE_ALL_EXCEPT);
}

void ThrowOnFloatFault() {
    const int raised = std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
    // Clearing rewrites the control registers and costs many times the test; with none of the
    // faults raised, what it would clear does not count. Scans check once a period.
    if (raised == 0) {
        return;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    if (raised & FE_INVALID) {
        throw TFloatFault("Invalid floating point operation");
    }
    if (raised & FE_DIVBYZERO) {
        throw TFloatFault("Floating point division by zero");
    }
    if (raised & FE_OVERFLOW) {
        throw TFloatFault("Floating point overflow");
    }
}

} // namespace zeltrovan

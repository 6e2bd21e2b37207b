#include "model/FloatFaults.h"

#include "model/Failure.h"

#include <cfenv>

namespace zeltrovan {

void ClearFloatFaults() noexcept {
    std::feclearexcept(FE_ALL_EXCEPT);
}

void ThrowOnFloatFault() {
    const int raised = std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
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

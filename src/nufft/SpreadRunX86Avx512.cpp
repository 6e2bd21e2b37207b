#include "nufft/SpreadRunBody.h"

namespace zeltrovan {

// Built for AVX-512 in a file of its own; called only once the processor has reported it.
const TSpreadRunTable& Avx512SpreadRuns() noexcept {
    return SpreadRunsOfThisFile;
}

} // namespace zeltrovan

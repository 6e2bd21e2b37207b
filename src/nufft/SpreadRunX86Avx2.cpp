#include "nufft/SpreadRunBody.h"

namespace zeltrovan {

// Built for AVX2 in a file of its own; called only once the processor has reported it.
const TSpreadRunTable& Avx2SpreadRuns() noexcept {
    return SpreadRunsOfThisFile;
}

} // namespace zeltrovan

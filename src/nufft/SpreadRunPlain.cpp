/*
 * Instantiates the shared spreading loop as the plain kernel's table.
 */
#include "nufft/SpreadRunBody.h"

namespace zeltrovan {

const TSpreadRunTable& PlainSpreadRuns() noexcept {
    return SpreadRunsOfThisFile;
}

} // namespace zeltrovan

#pragma once

#include "analysis/ScanKernel.h"

#include <span>
#include <string_view>

namespace zeltrovan {

// One kernel of the fast scan: a name for tests and benchmarks, whether this processor runs
// it, and the kernel.
struct TScanKernel {
    std::string_view Name;
    bool (*Runs)() noexcept;
    scankernel::TChunkKernel Scan;
};

inline bool RunsEverywhere() noexcept {
    return true;
}

// Every kernel built for this platform, narrowest first; the first runs on every processor
// of the platform. The dispatch takes the last one that runs, the tests every one that runs.
std::span<const TScanKernel> ScanKernels() noexcept;

} // namespace zeltrovan

#pragma once

#include "analysis/KernelTable.h"
#include "analysis/ScanKernel.h"

#include <span>

namespace zeltrovan {

using TScanKernel = TKernel<scankernel::TChunkKernel>;

// The fast scan's kernels built for this platform.
std::span<const TScanKernel> ScanKernels() noexcept;

// The widest kernel this processor runs, chosen once.
inline const TScanKernel& BestScanKernel() noexcept {
    static const TScanKernel& best = BestKernel(ScanKernels());
    return best;
}

} // namespace zeltrovan

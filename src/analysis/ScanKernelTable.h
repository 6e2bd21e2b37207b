#pragma once

#include "analysis/ScanKernel.h"
#include "numeric/KernelTable.h"

#include <span>

namespace zeltrovan {

using TScanKernel = TKernel<scankernel::TChunkKernel>;

// The fast scan's kernels built for this platform.
std::span<const TScanKernel> ScanKernels() noexcept;

// The widest kernel this processor runs, chosen once.
inline const TScanKernel& BestScanKernel() noexcept {
    return ChosenKernel<ScanKernels>();
}

} // namespace zeltrovan

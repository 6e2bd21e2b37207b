// Processors without kernels of their own run the portable one.
#include "analysis/ScanKernelTable.h"

#include <array>

namespace zeltrovan {

namespace {

constexpr std::array Kernels = {
    TScanKernel{"portable", RunsEverywhere, scankernel::ScanChunkPortable},
};

} // namespace

std::span<const TScanKernel> ScanKernels() noexcept {
    return Kernels;
}

} // namespace zeltrovan

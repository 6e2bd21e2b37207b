#pragma once

#include "nufft/PlaceKernel.h"
#include "nufft/Spreader.h"
#include "numeric/KernelTable.h"

#include <span>

namespace zeltrovan {

// The transform's loops for one instruction set: the spreading runs and the placement of times
// on the fine grid, plain (the vectoriser's baseline for the target) or built for AVX2 or
// AVX-512, which only an x86-64 processor reporting them runs. Every row gives the plain
// row's bits.
struct TNufftLoops {
    const TSpreadRunTable& (*SpreadRuns)() noexcept;
    TPlaceBlock Place;

    bool operator==(const TNufftLoops&) const = default;
};
using TNufftKernel = TKernel<TNufftLoops>;

std::span<const TNufftKernel> NufftKernels() noexcept;

inline const TNufftKernel& BestNufftKernel() noexcept {
    return ChosenKernel<NufftKernels>();
}

} // namespace zeltrovan

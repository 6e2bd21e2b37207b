#pragma once

#include "analysis/KernelTable.h"

#include <cstddef>
#include <span>

namespace zeltrovan {

// Intervals side by side in the wide scan's vector loops.
inline constexpr std::size_t WideLanes = 16;

// A run of `count` rotations for WideLanes intervals (see RotateRunBody).
using TWideRunKernel = void (*)(double*, double*, const double*, const double*, const double*, std::size_t,
                                double (*)[WideLanes], double (*)[WideLanes]);
using TWideKernel = TKernel<TWideRunKernel>;

// The wide scan's rotation loops built for this platform: plain (the vectoriser's baseline
// for the target), and on x86-64 one with AVX2 and FMA.
std::span<const TWideKernel> WideKernels() noexcept;

// The widest loop this processor runs, chosen once.
inline const TWideKernel& BestWideKernel() noexcept {
    static const TWideKernel& best = BestKernel(WideKernels());
    return best;
}

} // namespace zeltrovan

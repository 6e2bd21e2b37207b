#pragma once

#include <algorithm>
#include <span>
#include <string_view>

namespace zeltrovan {

// One row of a kernel table: a name for tests and benchmarks, whether this processor runs it,
// and the loop. Each table lists the kernels built for the platform, narrowest first; the first
// runs on every processor of the platform. The dispatch takes the last one that runs, the tests
// and benchmarks every one that runs.
template <class TLoop> struct TKernel {
    std::string_view Name;
    bool (*Runs)() noexcept;
    TLoop Run;
};

inline bool RunsEverywhere() noexcept {
    return true;
}

template <class TLoop> const TKernel<TLoop>& BestKernel(std::span<const TKernel<TLoop>> kernels) noexcept {
    const auto runs = std::find_if(kernels.rbegin(), kernels.rend(),
                                   [](const TKernel<TLoop>& kernel) { return kernel.Runs(); });
    return runs == kernels.rend() ? kernels.front() : *runs;
}

// The best kernel of the table Table() gives, chosen once: the processor does not change.
template <auto Table> const auto& ChosenKernel() noexcept {
    static const auto& best = BestKernel(Table());
    return best;
}

} // namespace zeltrovan

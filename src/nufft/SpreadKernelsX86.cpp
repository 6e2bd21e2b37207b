#include "nufft/SpreadKernel.h"

namespace zeltrovan {

const TSpreadRunTable& Avx2SpreadRuns() noexcept;

std::vector<TSpreadKernel> RunnableSpreadKernels() {
    std::vector<TSpreadKernel> kernels = {TSpreadKernel::Plain};
    if (__builtin_cpu_supports("avx2")) {
        kernels.push_back(TSpreadKernel::Avx2);
    }
    return kernels;
}

const TSpreadRunTable& SpreadRuns(TSpreadKernel kernel) noexcept {
    return kernel == TSpreadKernel::Avx2 ? Avx2SpreadRuns() : PlainSpreadRuns();
}

} // namespace zeltrovan

/*
 * Lists the spreading kernels this x86-64 processor can run and hands out the function table of a
 * chosen one.
 */
#include "nufft/SpreadKernel.h"

namespace zeltrovan {

const TSpreadRunTable& Avx2SpreadRuns() noexcept;
const TSpreadRunTable& Avx512SpreadRuns() noexcept;

std::vector<TSpreadKernel> RunnableSpreadKernels() {
    std::vector<TSpreadKernel> kernels = {TSpreadKernel::Plain};
    if (__builtin_cpu_supports("avx2")) {
        kernels.push_back(TSpreadKernel::Avx2);
    }
    if (__builtin_cpu_supports("avx512f")) {
        kernels.push_back(TSpreadKernel::Avx512);
    }
    return kernels;
}

// Nothing here checks the processor: a kernel missing from RunnableSpreadKernels would still yield
// its table.
const TSpreadRunTable& SpreadRuns(TSpreadKernel kernel) noexcept {
    switch (kernel) {
    case TSpreadKernel::Avx2:
        return Avx2SpreadRuns();
    case TSpreadKernel::Avx512:
        return Avx512SpreadRuns();
    case TSpreadKernel::Plain:
        break;
    }
    return PlainSpreadRuns();
}

} // namespace zeltrovan

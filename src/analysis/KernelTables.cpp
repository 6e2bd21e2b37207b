// The kernel tables of this platform. An x86-64 build has kernels for the wider instruction
// sets, each called only after the processor has reported what it needs; other processors
// run the portable scan kernel, which the compiler vectorises for the target's own vector
// unit.
#include "analysis/ScanKernelTable.h"

#include <array>
#if defined(__x86_64__)
#include "numeric/ProcessorChecksX86.h"
#endif

namespace zeltrovan {

#if defined(__x86_64__)
namespace scankernel {

void ScanChunkSse2(const double* times, const double* residuals, std::size_t first, std::size_t last,
                   const TKernelPeriods& periods, TChunkSums& sums);
void ScanChunkAvx2(const double* times, const double* residuals, std::size_t first, std::size_t last,
                   const TKernelPeriods& periods, TChunkSums& sums);
void ScanChunkAvx512(const double* times, const double* residuals, std::size_t first, std::size_t last,
                     const TKernelPeriods& periods, TChunkSums& sums);

} // namespace scankernel
#endif

namespace {

constexpr std::array ScanKernelRows = {
    TScanKernel{"portable", RunsEverywhere, scankernel::ScanChunkPortable},
#if defined(__x86_64__)
    TScanKernel{"sse2", RunsEverywhere, scankernel::ScanChunkSse2},
    TScanKernel{"avx2-fma", HasAvx2AndFma, scankernel::ScanChunkAvx2},
    TScanKernel{"avx512f-fma", HasAvx512AndFma, scankernel::ScanChunkAvx512},
#endif
};

} // namespace

std::span<const TScanKernel> ScanKernels() noexcept {
    return ScanKernelRows;
}

} // namespace zeltrovan

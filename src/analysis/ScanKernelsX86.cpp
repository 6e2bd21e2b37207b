// The kernels of x86-64 and the processor checks that choose among them.
#include "analysis/ScanKernelTable.h"

#include <array>

namespace zeltrovan {

namespace scankernel {

void ScanChunkSse2(const double* times, const double* residuals, std::size_t first, std::size_t last,
                   const TKernelPeriods& periods, TChunkSums& sums);
void ScanChunkAvx2(const double* times, const double* residuals, std::size_t first, std::size_t last,
                   const TKernelPeriods& periods, TChunkSums& sums);
void ScanChunkAvx512(const double* times, const double* residuals, std::size_t first, std::size_t last,
                     const TKernelPeriods& periods, TChunkSums& sums);

} // namespace scankernel

namespace {

// The checks include the operating system's support for the wider registers.
bool HasAvx2AndFma() noexcept {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
bool HasAvx512AndFma() noexcept {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma");
}

constexpr std::array Kernels = {
    TScanKernel{"portable", RunsEverywhere, scankernel::ScanChunkPortable},
    TScanKernel{"sse2", RunsEverywhere, scankernel::ScanChunkSse2},
    TScanKernel{"avx2-fma", HasAvx2AndFma, scankernel::ScanChunkAvx2},
    TScanKernel{"avx512f-fma", HasAvx512AndFma, scankernel::ScanChunkAvx512},
};

} // namespace

std::span<const TScanKernel> ScanKernels() noexcept {
    return Kernels;
}

} // namespace zeltrovan

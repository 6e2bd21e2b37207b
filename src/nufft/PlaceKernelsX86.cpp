/*
 * Lists the place kernels this x86-64 processor can run and maps a chosen one to the block
 * function that PlaceTimes calls through a pointer.
 */
#include "nufft/PlaceKernel.h"

namespace zeltrovan {

bool Avx2PlaceBlock(const TTimePhases& phases, const double* t, std::size_t count, std::uint32_t* cell,
                    double* offset, std::complex<double>* rotation);
bool Avx512PlaceBlock(const TTimePhases& phases, const double* t, std::size_t count, std::uint32_t* cell,
                      double* offset, std::complex<double>* rotation);

std::vector<TPlaceKernel> RunnablePlaceKernels() {
    std::vector<TPlaceKernel> kernels = {TPlaceKernel::Plain};
    if (__builtin_cpu_supports("avx2")) {
        kernels.push_back(TPlaceKernel::Avx2);
    }
    if (__builtin_cpu_supports("avx512f")) {
        kernels.push_back(TPlaceKernel::Avx512);
    }
    return kernels;
}

// The processor is not asked again here, so pass only a kernel that RunnablePlaceKernels has
// listed: a wider one would stop on an illegal instruction.
TPlaceBlock PlaceBlockOf(TPlaceKernel kernel) noexcept {
    switch (kernel) {
    case TPlaceKernel::Avx2:
        return Avx2PlaceBlock;
    case TPlaceKernel::Avx512:
        return Avx512PlaceBlock;
    case TPlaceKernel::Plain:
        break;
    }
    return PlainPlaceBlock;
}

} // namespace zeltrovan

// The kernel table of this platform. An x86-64 build has the spreading and placement loops
// built for the wider instruction sets, each row called only after the processor has reported
// the set its files are compiled with; other processors run the plain loops, which the compiler
// vectorises for the target's own vector unit.
#include "nufft/NufftKernels.h"
#include "nufft/SpreadKernel.h"

#include <array>
#if defined(__x86_64__)
#include "numeric/ProcessorChecksX86.h"
#endif

namespace zeltrovan {

#if defined(__x86_64__)
const TSpreadRunTable& Avx2SpreadRuns() noexcept;
const TSpreadRunTable& Avx512SpreadRuns() noexcept;
bool Avx2PlaceBlock(const TTimePhases& phases, const double* t, std::size_t count, std::uint32_t* cell,
                    double* offset, std::complex<double>* rotation);
bool Avx512PlaceBlock(const TTimePhases& phases, const double* t, std::size_t count, std::uint32_t* cell,
                      double* offset, std::complex<double>* rotation);
#endif

namespace {

constexpr std::array NufftKernelRows = {
    TNufftKernel{"plain", RunsEverywhere, {PlainSpreadRuns, PlainPlaceBlock}},
#if defined(__x86_64__)
    TNufftKernel{"avx2", HasAvx2, {Avx2SpreadRuns, Avx2PlaceBlock}},
    TNufftKernel{"avx512", HasAvx512F, {Avx512SpreadRuns, Avx512PlaceBlock}},
#endif
};

} // namespace

std::span<const TNufftKernel> NufftKernels() noexcept {
    return NufftKernelRows;
}

} // namespace zeltrovan

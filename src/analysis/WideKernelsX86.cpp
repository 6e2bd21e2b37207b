#include "analysis/WideRotation.h"

namespace zeltrovan {

// Built for AVX2 and FMA in a file of its own; called only once the processor has reported both.
void RotateRunX86Avx2(double* cosine, double* sine, const double* stepCos, const double* stepSin,
                      const double* weight, std::size_t count, double (*sinTile)[WideLanes],
                      double (*cosTile)[WideLanes]);

TWideKernel BestWideKernel() noexcept {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? TWideKernel::Avx2Fma
                                                                           : TWideKernel::Plain;
}

TWideRunKernel WideRunKernel(TWideKernel kernel) noexcept {
    return kernel == TWideKernel::Avx2Fma ? RotateRunX86Avx2 : RotateRunPlain;
}

} // namespace zeltrovan

#include "ui/chart/VectorState.h"

namespace zeltrovan::ui {

void ClearUpperVectorState() noexcept {
#ifndef __AVX__
    // Compiled for AVX, the compiler manages the state itself.
    if (__builtin_cpu_supports("avx")) {
        __asm__ volatile("vzeroupper");
    }
#endif
}

} // namespace zeltrovan::ui

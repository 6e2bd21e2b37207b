#pragma once

namespace zeltrovan::ui {

// Code built for plain SSE, as ours is by default, runs about four times slower while some
// library's AVX code has left the upper halves of the vector registers dirty; Qt's painting
// does, and the chart's loops over millions of points run right after it. vzeroupper, on
// processors that have it, ends that state. Compiled for AVX, the compiler manages the state
// itself and this does nothing.
inline void ClearUpperVectorState() noexcept {
#if defined(__x86_64__) && !defined(__AVX__) && (defined(__GNUC__) || defined(__clang__))
    if (__builtin_cpu_supports("avx")) {
        __asm__ volatile("vzeroupper");
    }
#endif
}

} // namespace zeltrovan::ui

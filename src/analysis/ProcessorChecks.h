#pragma once

namespace zeltrovan {

#if defined(__x86_64__)
// What an x86-64 processor reports of the wider instruction sets the kernels are built for;
// the checks include the operating system's support for the wider registers.
inline bool HasAvx2AndFma() noexcept {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
inline bool HasAvx512AndFma() noexcept {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma");
}
#endif

} // namespace zeltrovan

#pragma once

namespace zeltrovan {

// What an x86-64 processor reports of the wider instruction sets the kernels are built for,
// one check for each set a kernel's file is compiled with; the checks include the operating
// system's support for the wider registers.
inline bool HasAvx2() noexcept {
    return __builtin_cpu_supports("avx2");
}
inline bool HasAvx512F() noexcept {
    return __builtin_cpu_supports("avx512f");
}
inline bool HasAvx2AndFma() noexcept {
    return HasAvx2() && __builtin_cpu_supports("fma");
}
inline bool HasAvx512AndFma() noexcept {
    return HasAvx512F() && __builtin_cpu_supports("fma");
}

} // namespace zeltrovan

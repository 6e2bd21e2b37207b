#include "ScanFloor.h"

#include <array>

namespace zeltrovan::scanfloor {

namespace {

bool HasAvx2AndFma() noexcept {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
bool HasAvx512() noexcept {
    return __builtin_cpu_supports("avx512f");
}

constexpr std::array Floors = {
    TScanFloor{"avx2", HasAvx2AndFma, SineCosinePairsAvx2},
    TScanFloor{"avx512f", HasAvx512, SineCosinePairsAvx512},
};

} // namespace

std::span<const TScanFloor> ScanFloors() noexcept {
    return Floors;
}

} // namespace zeltrovan::scanfloor

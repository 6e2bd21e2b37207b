/*
 * Pairs each vector-width floor with the processor check to call before running it.
 */
#include "ScanFloor.h"
#include "numeric/ProcessorChecksX86.h"

#include <array>

namespace zeltrovan::scanfloor {

namespace {

constexpr std::array Floors = {
    TScanFloor{"avx2", HasAvx2AndFma, SineCosinePairsAvx2},
    TScanFloor{"avx512f", HasAvx512AndFma, SineCosinePairsAvx512},
};

} // namespace

std::span<const TScanFloor> ScanFloors() noexcept {
    // Floors has static storage, so the returned span stays valid.
    return Floors;
}

} // namespace zeltrovan::scanfloor

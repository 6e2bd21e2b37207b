#pragma once

#include "nufft/PlaceKernel.h"

#include <bit>
#include <limits>

// The placement loop, shared by the placement kernels: each kernel file instantiates it with the
// instruction set it is built for. It has internal linkage, so that the instances of different
// files stay apart.
namespace zeltrovan {
namespace {

// Every point takes the same operations, without a jump: the checks are gathered over the
// block instead of leaving the loop, and a point refused or more than a grid's length off is
// marked for a second look. So the loop is the vectoriser's, and the Horner chains of many points
// overlap. Every kernel multiplies by Dekker's splitting, none by a fused multiply-add: its
// error term is Dekker's only where a product stays clear of underflow, and guarding that costs
// about what it saves (a tenth of the AVX2 loop, less of the AVX-512 one).
bool PlaceBlockOfThisFile(const TTimePhases& sharedPhases, const double* t, std::size_t count,
                          std::uint32_t* cell, double* offset, std::complex<double>* rotation) {
    // A copy the stores cannot reach: the loop then reads it once, not again after every store.
    const TTimePhases phases = sharedPhases;
    const auto size = static_cast<double>(phases.GridSize);
    // A whole number below 2^52 plus 2^52 has it in the low bits of its significand: the cell's
    // conversion without an integer conversion, which AVX2 lacks for 64-bit lanes.
    constexpr double WholeBits = 0x1p52;
    // Whether any point needs a second look, or'ed from the bits of doubles, so that no compare
    // has to become an integer lane: the exponent's top bit, which |phase| / 2^49 sets from 2 on
    // (and a NaN sets), and, shifted into it, the sign bit of the wrapped cell (set below 0) and
    // the flipped one of its distance to the grid's end (set from there on).
    std::uint64_t marks = 0;
    constexpr std::uint64_t Mark = std::uint64_t{1} << 62;
    for (std::size_t j = 0; j < count; ++j) {
        const TPointTurns turns = PointTurns(phases, t[j]);
        const bool inRange =
            (std::fabs(turns.Step.Hi) < LargestTurns) & (std::fabs(turns.Centre.Hi) < LargestTurns);
        const TCellPlace place = CellPlaceOf(GridSteps(turns.Step, phases.GridSize));
        const double wrapped = WrapOnce(place.Cell, size);
        const bool once = (wrapped >= 0) & (wrapped < size);
        marks |= std::bit_cast<std::uint64_t>(std::fabs(turns.Step.Hi) * 0x1p-49) |
                 std::bit_cast<std::uint64_t>(std::fabs(turns.Centre.Hi) * 0x1p-49) |
                 (std::bit_cast<std::uint64_t>(wrapped) | ~std::bit_cast<std::uint64_t>(wrapped - size)) >> 1;
        cell[j] = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(wrapped + WholeBits));
        offset[j] = (inRange & once) ? place.Offset : std::numeric_limits<double>::quiet_NaN();
        const TDoubleDouble centre = Fraction(turns.Centre);
        const TCosSin turn = CosSinOfTurns(centre.Hi + centre.Lo);
        rotation[j] = {turn.Cos, turn.Sin};
    }
    return (marks & Mark) != 0;
}

} // namespace
} // namespace zeltrovan

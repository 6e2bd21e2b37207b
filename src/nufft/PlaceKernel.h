#pragma once

#include "nufft/GridPlace.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zeltrovan {

// What places a time on an even frequency grid's fine grid: the centre and step frequencies in
// turns per unit of time, the epoch, and the fine grid's cells.
struct TTimePhases {
    TDoubleDouble CentreTurns;
    TDoubleDouble StepTurns;
    TDoubleDouble Epoch;
    std::size_t GridSize = 0;
};

// A time's step and centre phases in turns, to about 106 bits.
struct TPointTurns {
    TDoubleDouble Step;
    TDoubleDouble Centre;
};
inline TPointTurns PointTurns(const TTimePhases& phases, double t) noexcept {
    const TDoubleDouble head = TwoSum(t, -phases.Epoch.Hi);
    const TDoubleDouble since = {head.Hi, head.Lo - phases.Epoch.Lo};
    return {Product(phases.StepTurns, since), Product(phases.CentreTurns, since)};
}

// A step phase in fine grid steps: only its fraction of a turn matters, as e^{ikx} has the
// period 2 pi in x.
inline TDoubleDouble GridSteps(TDoubleDouble stepTurns, std::size_t gridSize) noexcept {
    return Product(Fraction(stepTurns), {static_cast<double>(gridSize), 0});
}

// One kernel's loop over count times: the points' cells, offsets and rotations, true where it
// marked a point for a second look with the offset NaN: a refused phase, or a point more than a
// grid's length off, which PlaceTimes places alone.
using TPlaceBlock = bool (*)(const TTimePhases& phases, const double* t, std::size_t count,
                             std::uint32_t* cell, double* offset, std::complex<double>* rotation);

// Places the times t[first, last): point j's step phase (t_j - epoch) StepTurns, modulo one turn,
// as Cell[j] + Offset[j] fine grid steps, and its rotation e^{2 pi i CentreTurns (t_j - epoch)}
// into rotation[j], each in double-double arithmetic. False where a time is not finite or a
// phase reaches LargestTurns; the places are then unspecified. Every kernel's block
// (NufftKernels.h) gives the same bits.
bool PlaceTimes(TPlaceBlock block, const TTimePhases& phases, std::span<const double> t, std::size_t first,
                std::size_t last, TGridPoints& points, std::complex<double>* rotation);

// The plain loop, every platform's first row.
bool PlainPlaceBlock(const TTimePhases& phases, const double* t, std::size_t count, std::uint32_t* cell,
                     double* offset, std::complex<double>* rotation);

} // namespace zeltrovan

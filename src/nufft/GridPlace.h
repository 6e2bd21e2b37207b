#pragma once

#include "nufft/Spreader.h"
#include "numeric/Turns.h"

#include <cstddef>
#include <cstdint>

namespace zeltrovan {

// The point u grid steps along, |u.Hi| < 2^51: the whole number of the cell below it, and its
// offset in [0, 1). The cell is kept in whole numbers, so that the offset keeps a double's
// precision however large the grid.
struct TCellPlace {
    double Cell;
    double Offset;
};
inline TCellPlace CellPlaceOf(TDoubleDouble u) noexcept {
    // The cell below the point; its offset then lies in [0, 1] but for the low part's rounding,
    // which the rare corrections take back. They are arithmetic, not jumps, so that the
    // placement loops vectorise: adding a zero leaves the offset's bits alone, as the offset
    // is never -0 (u.Hi - cell is +0 where the two are equal).
    const double cell = NearestWhole(u.Hi - 0.5);
    const double offset = (u.Hi - cell) + u.Lo;
    const double down = offset < 0 ? 1.0 : 0.0;
    const double raised = offset + down;
    const double up = raised >= 1 ? 1.0 : 0.0;
    return {(cell - down) + up, raised - up};
}

// A whole-numbered cell in [-gridSize, 2 gridSize) taken into [0, gridSize); exact in doubles
// for cells below 2^53, and larger ones stay outside.
inline double WrapOnce(double cell, double gridSize) noexcept {
    const double lifted = cell + (cell < 0 ? gridSize : 0.0);
    return lifted - (lifted >= gridSize ? gridSize : 0.0);
}

// Places point j at u grid steps, |u.Hi| < 2^51, counted modulo gridSize.
inline void PlaceOnGrid(TGridPoints& points, std::size_t j, TDoubleDouble u, std::size_t gridSize) noexcept {
    const TCellPlace place = CellPlaceOf(u);
    const auto cells = static_cast<double>(gridSize);
    double cell = WrapOnce(place.Cell, cells);
    if (!(cell >= 0 && cell < cells)) {
        // A point more than a grid's length away: rare, and taken modulo in whole numbers.
        const auto size = static_cast<std::int64_t>(gridSize);
        cell = static_cast<double>((static_cast<std::int64_t>(place.Cell) % size + size) % size);
    }
    points.Cell[j] = static_cast<std::uint32_t>(cell);
    points.Offset[j] = place.Offset;
}

} // namespace zeltrovan

#include "nufft/PlaceKernel.h"

#include <cmath>

namespace zeltrovan {

bool PlaceTimes(TPlaceBlock block, const TTimePhases& phases, std::span<const double> t, std::size_t first,
                std::size_t last, TGridPoints& points, std::complex<double>* rotation) {
    const bool marked = block(phases, t.data() + first, last - first, points.Cell.data() + first,
                              points.Offset.data() + first, rotation + first);
    // A point the single wrap cannot place comes only where the epoch's low part outweighs the
    // time since it, and a refused phase ends the placement: both rare, taken one at a time.
    for (std::size_t j = first; marked && j < last; ++j) {
        if (std::isnan(points.Offset[j])) {
            const TPointTurns turns = PointTurns(phases, t[j]);
            if (!(std::fabs(turns.Step.Hi) < LargestTurns && std::fabs(turns.Centre.Hi) < LargestTurns)) {
                return false;
            }
            PlaceOnGrid(points, j, GridSteps(turns.Step, phases.GridSize), phases.GridSize);
        }
    }
    return true;
}

} // namespace zeltrovan

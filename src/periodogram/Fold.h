#pragma once

#include "periodogram/SineFit.h"

#include <span>
#include <vector>

namespace zeltrovan {

// The points folded at a frequency, for a phase diagram: each time's phase t f less its whole
// cycles (in [0, 1), taken in extended precision so Julian dates keep it), its value, and the
// model offset + sum of the sines (each at its own frequency, phase at t = 0) there; ordered by
// phase, points of one phase in their order.
struct TFolded {
    std::vector<double> Phase;
    std::vector<double> Value;
    std::vector<double> Model;
};
// offset + sum of the sines at time t.
double ShapeAt(double t, double offset, std::span<const TSineComponent> sines);
TFolded FoldAt(std::span<const double> times, std::span<const double> values, double frequency, double offset,
               std::span<const TSineComponent> sines);

} // namespace zeltrovan

#pragma once

#include "model/TrialGrid.h"

#include <span>
#include <vector>

namespace zeltrovan {

// The spectral window: the amplitude spectrum of the sampling pattern alone,
// |sum_j w_j exp(2 pi i f t_j)| with the weights normalised to sum 1 (equal when empty), so 1
// at f = 0 and at every frequency the sampling cannot tell from it. A peak of the data's
// spectrum that stands where the window has one, shifted by a true peak, is an alias.
std::vector<double> SpectralWindow(std::span<const double> times, std::span<const double> weights,
                                   const TTrialGrid& grid, unsigned threads);

} // namespace zeltrovan

/*
 * Fits the harmonics once at the spectrum's peak, then regroups their squared amplitudes for each
 * candidate multiple. The first multiple that passes and lies on the grid is located by bisection
 * and moved to the strongest score nearby.
 */
#include "periodogram/Subharmonics.h"

#include "periodogram/SineFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zeltrovan {

std::size_t ShapeFundamental(const TSpectrum& spectrum, const TTrialGrid& grid, std::size_t best,
                             std::span<const double> times, std::span<const double> values,
                             std::span<const double> weights, unsigned harmonics) {
    // An empty grid must leave here, since size() - 1 below would wrap.
    if (harmonics < 2 || grid.Periods.empty()) {
        return best;
    }
    const double frequency = static_cast<double>(TrialFrequency(grid, best));
    const std::vector<TSineComponent> shape = LinearHarmonics(times, values, weights, frequency, harmonics);
    // Largest first: a shape with only its fourth harmonic passes for m = 4 and m = 2, and must
    // give 4.
    for (unsigned m = harmonics; m >= 2; --m) {
        double on = 0, off = 0;
        for (unsigned h = 1; h <= harmonics; ++h) {
            const double square = shape[h - 1].Amplitude * shape[h - 1].Amplitude;
            (h % m == 0 ? on : off) += square;
        }
        // Amplitudes 0.05, 1, 0.05, 0.3 at m = 2 give off 0.005 < 0.01 * 1.09, which passes; all
        // zeros fail the strict comparison.
        if (!(off < ShareOffMultiples * on)) {
            continue;
        }
        // The grid's points ascend in frequency: the nearest to m f by bisection.
        const long double target = static_cast<long double>(m) * frequency;
        std::size_t low = 0, high = grid.Periods.size() - 1;
        while (high - low > 1) {
            const std::size_t middle = (low + high) / 2;
            (TrialFrequency(grid, middle) < target ? low : high) = middle;
        }
        if (TrialFrequency(grid, high) < target * (1 - 1e-12L) || TrialFrequency(grid, 0) > target) {
            continue; // m f beyond the grid's ends
        }
        const std::size_t nearest =
            std::fabs(TrialFrequency(grid, high) - target) < std::fabs(TrialFrequency(grid, low) - target)
                ? high
                : low;
        std::size_t peak = nearest;
        // Clamped because the unsigned difference would wrap below zero.
        const std::size_t from = nearest >= m ? nearest - m : 0;
        const std::size_t to = std::min(nearest + m, grid.Periods.size() - 1);
        for (std::size_t k = from; k <= to; ++k) {
            // Strict, so equal scores keep the nearest point.
            peak = spectrum.Score(k) > spectrum.Score(peak) ? k : peak;
        }
        return peak;
    }
    return best;
}

} // namespace zeltrovan

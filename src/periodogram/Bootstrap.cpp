/*
 * Estimates how often resampled data match an observed peak, by scanning many random redraws of a
 * series on its fixed times. Each draw picks indices, gathers values and weights through them and
 * records one flag; the flags are summed once all draws are done. Draws share only read-only
 * input, so their order does not affect the result.
 */
#include "periodogram/Bootstrap.h"

#include "periodogram/Parts.h"
#include "periodogram/PortableRandom.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace zeltrovan {

namespace {

// Indices of one draw: blocks of `block` consecutive points from starts drawn with
// replacement, the last block cut at the series' length.
std::vector<std::size_t> DrawnIndices(std::size_t count, std::size_t block, TPortableRandom& random) {
    // A block of 0 counts as 1, and one longer than the series is cut to it, leaving 0 as the only
    // start. The inner max keeps the clamp's bounds in order when count is 0.
    const std::size_t length = std::clamp<std::size_t>(block, 1, std::max<std::size_t>(count, 1));
    std::vector<std::size_t> indices;
    indices.reserve(count);
    while (indices.size() < count) {
        const auto start = static_cast<std::size_t>(random.Below(count - length + 1));
        for (std::size_t j = start; j < start + length && indices.size() < count; ++j) {
            indices.push_back(j);
        }
    }
    return indices;
}

} // namespace

double BootstrapFalseAlarm(const TBootstrapSeries& series, double observedBest,
                           const TBootstrapOptions& options) {
    if (options.Resamples == 0 || series.Values.empty()) {
        return 1;
    }
    // One byte a draw, since threads may write separate bytes at once but not the packed bits of a
    // vector<bool>.
    std::vector<unsigned char> reached(options.Resamples, 0);
    ForEachIndex(options.Resamples, options.Threads, [&](std::size_t p) {
        TPortableRandom random(options.Seed, p);
        const std::vector<std::size_t> drawn = DrawnIndices(series.Values.size(), options.Block, random);
        std::vector<double> values(drawn.size());
        std::vector<double> weights(series.Weights.empty() ? 0 : drawn.size());
        for (std::size_t j = 0; j < drawn.size(); ++j) {
            values[j] = series.Values[drawn[j]];
            if (!weights.empty()) {
                weights[j] = series.Weights[drawn[j]];
            }
        }
        // The prepared scanner fits the original weights only, so redrawn weights need a new one
        // each time.
        const TSpectrum spectrum =
            weights.empty() ? series.Prepared.Scan(values, 1)
                            : series.Method.Prepare(series.Times, weights, series.Grid, 1)->Scan(values, 1);
        reached[p] = spectrum.Score(spectrum.Best()) >= observedBest ? 1 : 0;
    });
    const auto count = std::accumulate(reached.begin(), reached.end(), std::size_t{0});
    // A tie counts as reached. With 1000 draws, 30 reaching gives 0.03, and none gives exactly 0.
    return static_cast<double>(count) / static_cast<double>(options.Resamples);
}

} // namespace zeltrovan

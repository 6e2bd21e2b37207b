#include "periodogram/ConditionalEntropy.h"

#include "model/Parallel.h"
#include "periodogram/FoldedPhase.h"

#include <algorithm>
#include <cmath>

namespace zeltrovan {

std::vector<double> ConditionalEntropy(std::span<const double> times, std::span<const double> values,
                                       const TTrialGrid& grid, const TConditionalEntropyOptions& options,
                                       unsigned threads) {
    std::vector<double> entropy(grid.Periods.size(), 0.0);
    if (values.empty()) {
        return entropy;
    }
    const auto [least, largest] = std::minmax_element(values.begin(), values.end());
    const double range = *largest - *least;
    if (!(range > 0)) {
        return entropy;
    }
    // Each point's value bin is the same at every period.
    std::vector<std::size_t> valueBin(values.size());
    for (std::size_t j = 0; j < values.size(); ++j) {
        valueBin[j] = BinOf((values[j] - *least) / range, options.ValueBins);
    }
    const std::size_t cells = options.PhaseBins * options.ValueBins;
    const auto total = static_cast<double>(values.size());
    const std::vector<double> elapsed = Elapsed(times);
    ForEachPart(
        entropy.size(), ThreadsFor(entropy.size(), 16, threads), [&](std::size_t first, std::size_t last) {
            std::vector<std::size_t> count(cells);
            for (std::size_t k = first; k < last; ++k) {
                std::fill(count.begin(), count.end(), 0);
                const double frequency = 1 / grid.Periods[k];
                for (std::size_t j = 0; j < elapsed.size(); ++j) {
                    const std::size_t phase = BinOf(FoldedPhase(elapsed[j], frequency), options.PhaseBins);
                    ++count[phase * options.ValueBins + valueBin[j]];
                }
                double h = 0;
                for (std::size_t phase = 0; phase < options.PhaseBins; ++phase) {
                    const std::size_t* row = &count[phase * options.ValueBins];
                    std::size_t inPhase = 0;
                    for (std::size_t m = 0; m < options.ValueBins; ++m) {
                        inPhase += row[m];
                    }
                    for (std::size_t m = 0; m < options.ValueBins; ++m) {
                        if (row[m] > 0) {
                            const auto cell = static_cast<double>(row[m]);
                            h += cell / total * std::log(static_cast<double>(inPhase) / cell);
                        }
                    }
                }
                entropy[k] = h;
            }
        });
    return entropy;
}

} // namespace zeltrovan

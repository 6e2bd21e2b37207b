/*
 * Estimates how often chance alone matches an observed peak: the values are shuffled, each shuffle
 * is scanned, and the share whose best score reaches the observed one is returned.
 */
#include "periodogram/Bootstrap.h"

#include "periodogram/Parts.h"
#include "periodogram/PortableRandom.h"

#include <numeric>
#include <vector>

namespace zeltrovan {

double BootstrapFalseAlarm(const TScanner& scanner, std::span<const double> values, double observedBest,
                           const TBootstrapOptions& options) {
    if (options.Permutations == 0) {
        return 1;
    }
    // One byte for each permutation lets threads store results without a lock; vector<bool> would
    // pack neighbours into shared bytes.
    std::vector<unsigned char> reached(options.Permutations, 0);
    ForEachIndex(options.Permutations, options.Threads, [&](std::size_t p) {
        // Seeding with the permutation's index ties each shuffle to p, not to the thread running
        // it.
        TPortableRandom random(options.Seed, p);
        std::vector<std::uint32_t> order(values.size());
        std::iota(order.begin(), order.end(), 0U);
        Shuffle(order, random);
        std::vector<double> shuffled(values.size());
        for (std::size_t j = 0; j < values.size(); ++j) {
            shuffled[j] = values[order[j]];
        }
        const TSpectrum spectrum = scanner.Scan(shuffled, 1);
        // A tie counts as reached.
        reached[p] = spectrum.Score(spectrum.Best()) >= observedBest ? 1 : 0;
    });
    const auto count = std::accumulate(reached.begin(), reached.end(), std::size_t{0});
    return static_cast<double>(count) / static_cast<double>(options.Permutations);
}

} // namespace zeltrovan

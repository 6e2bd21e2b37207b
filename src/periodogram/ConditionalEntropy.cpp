/*
 * Scores each trial period by how widely the values scatter within each phase bin once the series
 * is folded. Value bins are worked out once, then each period fills a table of phase by value
 * counts and sums its entropy. The table is filled from runs of neighbouring points where
 * TFoldedRuns finds that cheaper, otherwise point by point. Threads share the value bins and
 * running counts read-only and write separate entries of the result.
 */
#include "periodogram/ConditionalEntropy.h"

#include "periodogram/DealtParts.h"
#include "periodogram/FoldedRuns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zeltrovan {

namespace {

// Running counts of each value bin over the places, kept where they take no more memory than
// this many counts; past it each run's points are counted one by one.
constexpr std::size_t MostRunningCounts = std::size_t{1} << 23;

} // namespace

std::vector<double> ConditionalEntropy(std::span<const double> times, std::span<const double> values,
                                       const TTrialGrid& grid, const TConditionalEntropyOptions& options,
                                       unsigned threads) {
    std::vector<double> entropy(grid.Periods.size(), 0.0);
    if (values.empty()) {
        return entropy;
    }
    const auto [least, largest] = std::minmax_element(values.begin(), values.end());
    const double range = *largest - *least;
    // Equal values leave nothing to scale by; returning here also keeps the division by range
    // below from being 0 / 0.
    if (!(range > 0)) {
        return entropy;
    }
    // Each point's value bin is the same at every period.
    const std::size_t valueBins = options.ValueBins;
    std::vector<std::uint32_t> valueBin(values.size());
    for (std::size_t j = 0; j < values.size(); ++j) {
        valueBin[j] = static_cast<std::uint32_t>(BinOf((values[j] - *least) / range, valueBins));
    }
    std::vector<std::uint32_t> running;
    // With 5 value bins the limit of 8388608 counts admits up to 1677720 points.
    if ((values.size() + 1) * valueBins <= MostRunningCounts) {
        running.assign((values.size() + 1) * valueBins, 0);
        for (std::size_t j = 0; j < values.size(); ++j) {
            // Row j + 1 is row j plus point j, so row j counts the points before place j and row 0
            // is all zeros.
            std::copy_n(&running[j * valueBins], valueBins, &running[(j + 1) * valueBins]);
            ++running[(j + 1) * valueBins + valueBin[j]];
        }
    }
    const std::size_t cells = options.PhaseBins * valueBins;
    const auto total = static_cast<double>(values.size());
    const std::vector<double> elapsed = Elapsed(times);
    const TFoldedRuns runs(elapsed);
    ForEachDealt(entropy.size(), ThreadsFor(entropy.size(), 16, threads), 64,
                 [&](std::size_t first, std::size_t last) {
                     // One table per block, local to the call so that jobs never share it, and
                     // cleared for each period.
                     std::vector<std::uint32_t> count(cells);
                     for (std::size_t k = first; k < last; ++k) {
                         std::fill(count.begin(), count.end(), 0);
                         const double frequency = 1 / grid.Periods[k];
                         if (runs.Pay(frequency, options.PhaseBins)) {
                             runs.ForEach(frequency, options.PhaseBins,
                                          [&](std::size_t phase, std::size_t from, std::size_t to) {
                                              // A phase bin gets a run from each cycle that has
                                              // points in it, so its row is added to, not set.
                                              std::uint32_t* row = &count[phase * valueBins];
                                              if (running.empty()) {
                                                  for (std::size_t j = from; j < to; ++j) {
                                                      ++row[valueBin[j]];
                                                  }
                                                  return;
                                              }
                                              // The row at the run's end less the row at its start
                                              // counts the run's points by value bin: for places 3
                                              // to 7, row 8 less row 3. The cost depends on the
                                              // number of value bins, not on the run's length.
                                              // Places match the value bins' indices because runs
                                              // are used only where the times are already
                                              // ascending.
                                              const std::uint32_t* below = &running[from * valueBins];
                                              const std::uint32_t* above = &running[to * valueBins];
                                              for (std::size_t m = 0; m < valueBins; ++m) {
                                                  row[m] += above[m] - below[m];
                                              }
                                          });
                         } else {
                             for (std::size_t j = 0; j < elapsed.size(); ++j) {
                                 const std::size_t phase =
                                     BinOf(FoldedPhase(elapsed[j], frequency), options.PhaseBins);
                                 ++count[phase * valueBins + valueBin[j]];
                             }
                         }
                         double h = 0;
                         for (std::size_t phase = 0; phase < options.PhaseBins; ++phase) {
                             const std::uint32_t* row = &count[phase * valueBins];
                             std::size_t inPhase = 0;
                             for (std::size_t m = 0; m < valueBins; ++m) {
                                 inPhase += row[m];
                             }
                             for (std::size_t m = 0; m < valueBins; ++m) {
                                 // An empty cell adds nothing and would divide by zero in the
                                 // logarithm.
                                 if (row[m] > 0) {
                                     const auto cell = static_cast<double>(row[m]);
                                     // The total cancels from the ratio of probabilities, leaving
                                     // plain counts. With 8 points, a phase bin holding 2 and 2
                                     // adds 2 * (2 / 8) * ln 2, about 0.347, while one whose
                                     // points share a single value bin adds 0.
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

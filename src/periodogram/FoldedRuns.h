#pragma once

#include "periodogram/FoldedPhase.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zeltrovan {

// Elapsed times in ascending order seen as runs of neighbours that share a phase bin. A point's
// bin counted through the cycles, whole cycles times bins plus the bin of its phase, never
// falls from one point to the next, so the points of a bin in one cycle are a run of places: a
// bin's sums are then differences of running sums over the places. Where the bins a span
// crosses are far fewer than the points, finding the runs' ends is far cheaper than binning
// each point; each end is found by the binning's own rule, so the bins hold the same points.
class TFoldedRuns {
  public:
    explicit TFoldedRuns(std::span<const double> elapsed);

    // Whether runs are worth finding at this frequency: times in order and few runs a point.
    bool Pay(double frequency, std::size_t bins) const noexcept;

    // Calls take(bin, first, last) for each run of places [first, last) in one bin, in order.
    // Each run's end is found on its own, so that finding one need not wait for the last.
    template <class TTake> void ForEach(double frequency, std::size_t bins, const TTake& take) const {
        const std::size_t count = FElapsed.size();
        const double binPeriod = 1 / frequency / static_cast<double>(bins);
        const std::int64_t lastCounted = Counted(count - 1, frequency, bins);
        std::size_t first = 0;
        std::size_t bin = 0;
        for (std::int64_t counted = 1; counted <= lastCounted + 1; ++counted) {
            const std::size_t last =
                counted > lastCounted ? count : FirstCounted(counted, binPeriod, frequency, bins);
            if (last > first) {
                take(bin, first, last);
                first = last;
            }
            bin = bin + 1 == bins ? 0 : bin + 1;
        }
    }

  private:
    // The bins counted through the cycles before place j's, whole cycles times bins plus its bin.
    std::int64_t Counted(std::size_t j, double frequency, std::size_t bins) const noexcept {
        const double cycles = FElapsed[j] * frequency;
        const auto whole = static_cast<std::int64_t>(cycles);
        const std::size_t bin = BinOf(cycles - static_cast<double>(whole), bins);
        return whole * static_cast<std::int64_t>(bins) + static_cast<std::int64_t>(bin);
    }

    // The first place whose counted bins reach `counted`: the first at or past the edge's time,
    // counted from the first of its cell a few at a time (a cell holds about one point, so the
    // count seldom needs a second round), then, for times within rounding of the edge, by the
    // rule itself.
    std::size_t FirstCounted(std::int64_t counted, double binPeriod, double frequency,
                             std::size_t bins) const {
        constexpr double Rounding = 1e-12;
        const double edge = static_cast<double>(counted) * binPeriod;
        std::size_t place = Near(edge);
        for (std::size_t below = Window; below == Window;) {
            const double* next = &FPadded[place];
            below = static_cast<std::size_t>(next[0] < edge) + static_cast<std::size_t>(next[1] < edge) +
                    static_cast<std::size_t>(next[2] < edge) + static_cast<std::size_t>(next[3] < edge);
            place += below;
        }
        while (place > 0 && FElapsed[place - 1] > edge * (1 - Rounding) &&
               Counted(place - 1, frequency, bins) >= counted) {
            --place;
        }
        while (place < FElapsed.size() && FElapsed[place] < edge * (1 + Rounding) &&
               Counted(place, frequency, bins) < counted) {
            ++place;
        }
        return place;
    }

    // The first place whose time is at least the start of time's cell; the count past the end.
    std::size_t Near(double time) const noexcept {
        const double cell = time * FCellsPerTime;
        if (!(cell < static_cast<double>(FFirst.size() - 1))) {
            return FElapsed.size();
        }
        return FFirst[static_cast<std::size_t>(cell)];
    }

    static constexpr std::size_t Window = 4;

    std::span<const double> FElapsed;
    std::vector<double> FPadded; // the times and Window infinities
    bool FAscending = false;
    double FCellsPerTime = 0;
    std::vector<std::uint32_t> FFirst; // by cell of equal time, the first place in or after it
};

} // namespace zeltrovan

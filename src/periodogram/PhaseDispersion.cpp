/*
 * Folds a series at each trial period and compares the scatter within phase bins with the scatter
 * of the whole series. What no period changes, the centred values, their variance and their
 * running sums, is worked out once and then only read, so the threads share it. Each period fills
 * narrow bins, either run by run from the running sums or point by point, and joins neighbours
 * into the overlapping bins of every cover. The scan, the significance and the scanner all go
 * through that one calculation.
 */
#include "periodogram/PhaseDispersion.h"

#include "numeric/DoubleDouble.h"
#include "periodogram/DealtParts.h"
#include "periodogram/FDistribution.h"
#include "periodogram/FoldedRuns.h"

#include <numeric>

namespace zeltrovan {

namespace {

// Counts and sums of the values less their mean in each of the Bins Covers narrow bins: a
// cover's bin is Covers neighbouring narrow ones.
struct TNarrowBins {
    // All three are indexed by narrow bin and refilled for each period, so one object can serve
    // many periods without new allocations.
    std::vector<double> Count, Sum, Squares;
};

// theta and the degrees of freedom of the pooled variance.
struct TTheta {
    double Value = 1;
    double Freedom = 0;
};

// Running sums over the places in double-double: the sum of a run is then a difference as
// close as the run's own sum, however long the series before it.
class TRunningSums {
  public:
    explicit TRunningSums(const std::vector<double>& values)
        : FHi(values.size() + 1), FLo(values.size() + 1) {
        for (std::size_t j = 0; j < values.size(); ++j) {
            // TwoSum's rounding error goes into FLo instead of being lost; entry j + 1 holds the
            // sum of the first j + 1 values, entry 0 stays zero.
            const TDoubleDouble s = TwoSum(FHi[j], values[j]);
            FHi[j + 1] = s.Hi;
            FLo[j + 1] = FLo[j] + s.Lo;
        }
    }
    double Between(std::size_t first, std::size_t last) const noexcept {
        // The high parts are subtracted first, with their rounding error kept, so the small low
        // parts still count when the high parts nearly cancel.
        const TDoubleDouble d = TwoSum(FHi[last], -FHi[first]);
        return d.Hi + (d.Lo + (FLo[last] - FLo[first]));
    }

  private:
    std::vector<double> FHi, FLo;
};

std::vector<double> Squares(const std::vector<double>& values) {
    std::vector<double> squares(values.size());
    for (std::size_t j = 0; j < values.size(); ++j) {
        squares[j] = values[j] * values[j];
    }
    return squares;
}

// The values less their mean, their sample variance, and what theta at any period takes of them.
class TDispersion {
  public:
    // Members are initialised in the order they are declared, and this relies on it: Centre,
    // called for FSums, fills FCentred and sets FVariance, so both must be declared before FSums,
    // and FSquares after it.
    TDispersion(std::span<const double> times, std::span<const double> values)
        : FElapsed(Elapsed(times)), FCentred(values.size()), FRuns(FElapsed), FSums(Centre(values)),
          FSquares(Squares(FCentred)) {}

    TTheta Theta(double period, const TPhaseDispersionOptions& options, TNarrowBins& narrow) const {
        const std::size_t bins = options.Bins;
        const std::size_t covers = options.Covers;
        const std::size_t fine = bins * covers;
        narrow.Count.assign(fine, 0);
        narrow.Sum.assign(fine, 0);
        narrow.Squares.assign(fine, 0);
        const double frequency = 1 / period;
        // Both branches fill the same bins; the first adds a whole run of consecutive points by
        // two lookups, the second visits every point. Sums are added, not assigned, as several
        // runs may fall in one bin.
        if (FRuns.Pay(frequency, fine)) {
            FRuns.ForEach(frequency, fine, [&](std::size_t k, std::size_t first, std::size_t last) {
                narrow.Count[k] += static_cast<double>(last - first);
                narrow.Sum[k] += FSums.Between(first, last);
                narrow.Squares[k] += FSquares.Between(first, last);
            });
        } else {
            for (std::size_t j = 0; j < FElapsed.size(); ++j) {
                const std::size_t k = BinOf(FoldedPhase(FElapsed[j], frequency), fine);
                narrow.Count[k] += 1;
                narrow.Sum[k] += FCentred[j];
                narrow.Squares[k] += FCentred[j] * FCentred[j];
            }
        }
        double within = 0;
        double freedom = 0;
        for (std::size_t cover = 0; cover < covers; ++cover) {
            for (std::size_t bin = 0; bin < bins; ++bin) {
                double n = 0, sum = 0, squares = 0;
                // The last bin of a shifted cover wraps past phase 1: with 10 bins and 2 covers,
                // bin 9 of cover 1 takes narrow bins 19 and 0.
                for (std::size_t part = 0, k = bin * covers + cover; part < covers; ++part, ++k) {
                    k = k == fine ? 0 : k;
                    n += narrow.Count[k];
                    sum += narrow.Sum[k];
                    squares += narrow.Squares[k];
                }
                // A lone point has no scatter to give. For centred values -1 and 3, squares is 10
                // and sum 2, so within gains 10 - 4 / 2 = 8 and freedom 1.
                if (n >= 2) {
                    within += squares - sum * sum / n;
                    freedom += n - 1;
                }
            }
        }
        return {freedom > 0 && FVariance > 0 ? within / freedom / FVariance : 1.0, freedom};
    }

  private:
    // Returns the member it has just filled, so that the running sums can be built from it in the
    // initialiser list.
    const std::vector<double>& Centre(std::span<const double> values) {
        const std::size_t n = values.size();
        const double mean =
            n > 0 ? std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(n) : 0;
        double squares = 0;
        for (std::size_t j = 0; j < n; ++j) {
            FCentred[j] = values[j] - mean;
            squares += FCentred[j] * FCentred[j];
        }
        FVariance = n > 1 ? squares / static_cast<double>(n - 1) : 0;
        return FCentred;
    }

    std::vector<double> FElapsed;
    std::vector<double> FCentred;
    double FVariance = 0;
    TFoldedRuns FRuns;
    TRunningSums FSums;
    TRunningSums FSquares;
};

} // namespace

std::vector<double> PhaseDispersion(std::span<const double> times, std::span<const double> values,
                                    const TTrialGrid& grid, const TPhaseDispersionOptions& options,
                                    unsigned threads) {
    std::vector<double> theta(grid.Periods.size(), 1.0);
    if (values.empty()) {
        return theta;
    }
    const TDispersion dispersion(times, values);
    ForEachDealt(theta.size(), ThreadsFor(theta.size(), 16, threads), 64,
                 [&](std::size_t first, std::size_t last) {
                     // Made inside the call, so no two calls write to the same bins; each k writes
                     // its own theta alone.
                     TNarrowBins narrow;
                     for (std::size_t k = first; k < last; ++k) {
                         theta[k] = dispersion.Theta(grid.Periods[k], options, narrow).Value;
                     }
                 });
    return theta;
}

double PhaseDispersionSignificance(std::span<const double> times, std::span<const double> values,
                                   double period, const TPhaseDispersionOptions& options) {
    // Leaves before values.size() - 1 could be zero degrees of freedom or, for an empty series,
    // wrap round.
    if (values.size() < 2) {
        return 1;
    }
    TNarrowBins narrow;
    const TTheta theta = TDispersion(times, values).Theta(period, options, narrow);
    return theta.Freedom > 0
               ? FDistributionCdf(theta.Value, theta.Freedom, static_cast<double>(values.size() - 1))
               : 1.0;
}

std::unique_ptr<TScanner> TPhaseDispersionMethod::Prepare(std::span<const double> times,
                                                          std::span<const double> /*weights*/,
                                                          const TTrialGrid& grid,
                                                          unsigned /*threads*/) const {
    class TPhaseDispersionScanner final : public TScanner {
      public:
        TPhaseDispersionScanner(std::span<const double> t, const TTrialGrid& g,
                                const TPhaseDispersionOptions& o)
            : FTimes(t), FGrid(g), FOptions(o) {}
        TSpectrum Scan(std::span<const double> values, unsigned threads) const override {
            TSpectrum spectrum;
            spectrum.Amplitude = PhaseDispersion(FTimes, values, FGrid, FOptions, threads);
            spectrum.Power.resize(spectrum.Amplitude.size());
            for (std::size_t k = 0; k < spectrum.Power.size(); ++k) {
                // Theta itself stays in Amplitude. Power goes below zero where theta exceeds 1,
                // that is where the bins scatter more than the whole series.
                spectrum.Power[k] = 1 - spectrum.Amplitude[k];
            }
            return spectrum;
        }

      private:
        std::span<const double> FTimes;
        const TTrialGrid& FGrid;
        TPhaseDispersionOptions FOptions;
    };
    return std::make_unique<TPhaseDispersionScanner>(times, grid, FOptions);
}

} // namespace zeltrovan

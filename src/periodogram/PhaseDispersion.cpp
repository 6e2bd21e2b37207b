#include "periodogram/PhaseDispersion.h"

#include "model/Parallel.h"
#include "periodogram/FDistribution.h"
#include "periodogram/FoldedPhase.h"

#include <numeric>

namespace zeltrovan {

namespace {

// Counts and sums of the values less their mean in each of the Bins Covers narrow bins: a
// cover's bin is Covers neighbouring narrow ones.
struct TNarrowBins {
    std::vector<double> Count, Sum, Squares;
};

// theta and the degrees of freedom of the pooled variance.
struct TTheta {
    double Value = 1;
    double Freedom = 0;
};

TTheta Theta(std::span<const double> elapsed, std::span<const double> centred, double variance, double period,
             const TPhaseDispersionOptions& options, TNarrowBins& narrow) {
    const std::size_t bins = options.Bins;
    const std::size_t covers = options.Covers;
    const std::size_t fine = bins * covers;
    narrow.Count.assign(fine, 0);
    narrow.Sum.assign(fine, 0);
    narrow.Squares.assign(fine, 0);
    const double frequency = 1 / period;
    for (std::size_t j = 0; j < elapsed.size(); ++j) {
        const std::size_t k = BinOf(FoldedPhase(elapsed[j], frequency), fine);
        narrow.Count[k] += 1;
        narrow.Sum[k] += centred[j];
        narrow.Squares[k] += centred[j] * centred[j];
    }
    double within = 0;
    double freedom = 0;
    for (std::size_t cover = 0; cover < covers; ++cover) {
        for (std::size_t bin = 0; bin < bins; ++bin) {
            double n = 0, sum = 0, squares = 0;
            for (std::size_t part = 0; part < covers; ++part) {
                const std::size_t k = (bin * covers + cover + part) % fine;
                n += narrow.Count[k];
                sum += narrow.Sum[k];
                squares += narrow.Squares[k];
            }
            if (n >= 2) {
                within += squares - sum * sum / n;
                freedom += n - 1;
            }
        }
    }
    return {freedom > 0 && variance > 0 ? within / freedom / variance : 1.0, freedom};
}

// The values less their mean and their sample variance.
struct TCentred {
    std::vector<double> Values;
    double Variance = 0;
};

TCentred Centred(std::span<const double> values) {
    const std::size_t n = values.size();
    const double mean =
        n > 0 ? std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(n) : 0;
    TCentred centred{std::vector<double>(n), 0};
    double squares = 0;
    for (std::size_t j = 0; j < n; ++j) {
        centred.Values[j] = values[j] - mean;
        squares += centred.Values[j] * centred.Values[j];
    }
    centred.Variance = n > 1 ? squares / static_cast<double>(n - 1) : 0;
    return centred;
}

} // namespace

std::vector<double> PhaseDispersion(std::span<const double> times, std::span<const double> values,
                                    const TTrialGrid& grid, const TPhaseDispersionOptions& options,
                                    unsigned threads) {
    std::vector<double> theta(grid.Periods.size(), 1.0);
    if (values.empty()) {
        return theta;
    }
    const TCentred centred = Centred(values);
    const std::vector<double> elapsed = Elapsed(times);
    ForEachPart(
        theta.size(), ThreadsFor(theta.size(), 16, threads), [&](std::size_t first, std::size_t last) {
            TNarrowBins narrow;
            for (std::size_t k = first; k < last; ++k) {
                theta[k] =
                    Theta(elapsed, centred.Values, centred.Variance, grid.Periods[k], options, narrow).Value;
            }
        });
    return theta;
}

double PhaseDispersionSignificance(std::span<const double> times, std::span<const double> values,
                                   double period, const TPhaseDispersionOptions& options) {
    if (values.size() < 2) {
        return 1;
    }
    const TCentred centred = Centred(values);
    TNarrowBins narrow;
    const TTheta theta = Theta(Elapsed(times), centred.Values, centred.Variance, period, options, narrow);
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

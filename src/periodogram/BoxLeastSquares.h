#pragma once

#include "model/TrialGrid.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zeltrovan {

// The series folded at one period; a scan keeps one a thread from one period to the next.
namespace box {
class TFolded;
}
class TBoxBins;
class TBoxFold;

// What the box search maximises over durations and epochs at each period: the log likelihood
// of the box against a constant, 0.5 W_in depth^2, or the depth over its error.
enum class TBoxObjective { Likelihood, Snr };

std::optional<TBoxObjective> BoxObjectiveNamed(std::string_view name);

// The trial boxes: durations (each shorter than every trial period) and epochs in steps of
// duration / Oversample from 0 to the period.
struct TBoxOptions {
    std::vector<double> Durations;
    unsigned Oversample = 10;
    TBoxObjective Objective = TBoxObjective::Likelihood;
};

// The best box at one period. Found is false where no box is deeper than the rest (no point in
// or out of every box, or every depth not positive): then only Power (0) means something.
struct TBoxFit {
    bool Found = false;
    double Power = 0;
    double Depth = 0;
    double DepthError = 0;
    double Duration = 0;
    double TransitTime = 0; // mid-transit, in the series' own times, within a period of the first
    double DepthSnr = 0;
    double LogLikelihood = 0;
};

// Box least squares (Kovács, Zucker & Mazeh 2002) on one series: the values less their median,
// weights 1 / sigma^2 (empty for equal weights), times ascending and taken from the first so
// that a late time axis keeps its digits. A point is in a box of duration d at epoch t0 when
// |((t - t0 + P/2) mod P) - P/2| < d/2, evaluated as written; the sums run over the points
// sorted by phase, with only those within rounding of a box's edge decided one by one.
class TBoxLeastSquares {
  public:
    TBoxLeastSquares(std::span<const double> times, std::span<const double> values,
                     std::span<const double> weights, TBoxOptions options);

    TBoxFit AtPeriod(double period) const;
    // One fit a grid point by the rule, on up to `threads` threads (0: every usable CPU); the
    // same whatever the threads.
    std::vector<TBoxFit> Scan(const TTrialGrid& grid, unsigned threads) const;

    // A scan's fits and the place of its best.
    struct TSearch {
        std::vector<TBoxFit> Fits;
        std::size_t Best = 0;
    };
    // The scan at survey speed: each period's boxes from sums over a fine grid of phases (edges
    // rounded to cells of a fifth of the shortest epoch step), then the highest few peaks and
    // their neighbours by the rule itself. The best is the highest of those, or the middle of a
    // run of neighbours that hold the same boxes: where the sampling leaves the boxes' points
    // unchanged over several periods, the first of them would be one end of the range the data
    // allow. The fits by the rule are Scan's; the others within the grid's rounding of them.
    TSearch Search(const TTrialGrid& grid, unsigned threads) const;

  private:
    TBoxFit AtPeriod(double period, box::TFolded& folded) const;
    TBoxFit Binned(double period, const TBoxBins& bins, TBoxFold& fold) const;

    double FStart = 0;
    std::vector<double> FTimes;  // from the first
    std::vector<double> FValues; // less the median
    std::vector<double> FWeights;
    double FLastTime = 0;
    TBoxOptions FOptions;
};

// The depths of the box's odd and even transits against the same out-of-transit level, the
// difference in sigma, and the transits that hold a point: an eclipsing binary found at half
// its period has unequal odd and even depths. Without weights the two depths' errors come
// from the points' scatter about the box.
struct TBoxStatistics {
    std::size_t TransitCount = 0;
    double OddDepth = 0;
    double OddDepthError = 0;
    double EvenDepth = 0;
    double EvenDepthError = 0;
    double OddEvenSigma = 0; // 0 where either half holds no point
};

TBoxStatistics BoxStatisticsOf(std::span<const double> times, std::span<const double> values,
                               std::span<const double> weights, double period, double duration,
                               double transitTime);

// Whether each point lies in the box (same rule as the search).
std::vector<bool> InBox(std::span<const double> times, double period, double duration, double transitTime);

// One box found by FindBoxes: its period, fit and statistics on the points left when it was
// found.
struct TFoundBox {
    double Period = 0;
    TBoxFit Fit;
    TBoxStatistics Statistics;
};

// The best box of the grid, then the best of the points outside it, and so on: up to count
// boxes, fewer where the points left hold none. The scan of the first is kept in firstScan
// when given.
std::vector<TFoundBox> FindBoxes(std::span<const double> times, std::span<const double> values,
                                 std::span<const double> weights, const TBoxOptions& options,
                                 const TTrialGrid& grid, std::size_t count, unsigned threads,
                                 std::vector<TBoxFit>* firstScan = nullptr);

// Durations for the box search where none are given: five in a geometric set from 1 % to 10 %
// of the shortest period, none below the median step between times (a shorter box resolves
// nothing finer); a single duration of 10 % where the steps are longer than that.
std::vector<double> DefaultBoxDurations(std::span<const double> times, double shortestPeriod);

// astropy's autoperiod for box searches (minimum_n_transit 3, frequency_factor 1): from twice
// the longest duration to half the span, frequencies in steps of the shortest duration over the
// span squared.
TTrialGrid BoxAutoGrid(std::span<const double> times, std::span<const double> durations);

} // namespace zeltrovan

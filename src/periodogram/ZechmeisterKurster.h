#pragma once

#include "model/TrialGrid.h"
#include "numeric/UnwrittenVector.h"
#include "periodogram/TrigSums.h"

#include <complex>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace zeltrovan {

// The generalized (floating-mean) Lomb–Scargle periodogram of Zechmeister & Kürster, A&A 496
// (2009) 577, per grid frequency: the power in the standard normalisation (0 to 1, astropy's
// fit_mean=True, center_data=True) and the amplitude sqrt(a^2 + b^2) of the weighted
// least-squares fit y ~ c + a cos(2 pi f t) + b sin(2 pi f t). weights are 1 / sigma^2, or
// empty for equal weights. Where the samples cannot tell a cosine from a sine at a frequency
// (D = CC SS - CS^2 is 0 up to the sums' rounding, as at the Nyquist frequency of even
// sampling), or the values are all equal, power and amplitude are 0 there.
struct TLombScargle {
    std::vector<double> Power;
    std::vector<double> Amplitude;
};

// At periods of many spans every cos(omega tau) is all but 1, and the power rests on the spread
// of the cosines about their mean, a difference below the sums' rounding there (the transform's
// error is a share of the largest sum, about 1). Taken as power series in tau about the
// weighted mean time, the spreads come from the covariances of the powers of tau, which the
// constant 1 does not enter: as exact at a thousand spans as at twelve.
class TLongPeriodSums {
  public:
    TLongPeriodSums(std::span<const double> t, std::span<const double> normalised, const TTrialGrid& grid);
    // The power and amplitude at the grid's long periods, written into power and amplitude
    // there, of the values whose weighted deviations from their weighted mean are given and
    // whose weighted sum of squared deviations is YY.
    void Fill(std::span<const double> weightedCentred, long double YY, std::span<double> power,
              std::span<double> amplitude) const;

  private:
    std::vector<std::size_t> FIndices;
    std::vector<long double> FOmegas;
    // The times as (t - weighted mean) / FScale, within [-1, 1], and the covariances of their
    // powers from the first, a row for each power.
    long double FScale = 1;
    std::vector<double> FScaled;
    std::vector<long double> FCovariances;
};

// The plan: the weights' sums at omega and 2 omega depend on the times alone, so they are
// made once for all the values scanned on the same times (times and weights outlive it); those
// at omega with the first values scanned.
class TZechmeisterKurster {
  public:
    TZechmeisterKurster(std::span<const double> t, std::span<const double> weights, const TTrialGrid& grid,
                        unsigned threads);
    // Safe to call from several threads at once.
    TLombScargle Periodogram(std::span<const double> y, unsigned threads) const;

  private:
    TUnwrittenVector<double> FWeights;
    // The frequencies whose period is many spans of the times, taken by their power series.
    TLongPeriodSums FLongPeriods;
    std::unique_ptr<TTrigSumPlan> FSums;
    std::vector<std::complex<double>> FDoubleWeightSums;
    mutable std::once_flag FWeightSumsMade;
    mutable std::vector<std::complex<double>> FWeightSums;
};

// The weights normalised to sum 1 (equal when empty), and the weighted mean and variance of
// values under them.
TUnwrittenVector<double> NormalisedWeights(std::span<const double> weights, std::size_t count);
long double WeightedMean(std::span<const double> values, std::span<const double> normalised);
long double WeightedVariance(std::span<const double> values, std::span<const double> normalised);
// The values less their weighted mean, each times its weight, and the weighted sum of their
// squares: what the periodograms' sums are taken of. Weighted is written on first touch, a
// scan's largest array of the values after its grid.
struct TWeightedCentred {
    long double Mean;
    TUnwrittenVector<double> Weighted;
    long double Squares;
};
TWeightedCentred WeightedCentred(std::span<const double> values, std::span<const double> normalised);

} // namespace zeltrovan

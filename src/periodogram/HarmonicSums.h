#pragma once

#include "model/TrialGrid.h"
#include "numeric/UnwrittenVector.h"
#include "periodogram/TrigSums.h"
#include "periodogram/ZechmeisterKurster.h"

#include <complex>
#include <memory>
#include <span>
#include <vector>

namespace zeltrovan {

// The harmonics a many-term model may take: the normal equations of ten need the sums up to 20
// omega, and beyond that the transform's errors grow with the matrix's size.
inline constexpr unsigned MostTerms = 10;

// The generalized periodogram of a model of `terms` harmonics, the chi-square definition
// (astropy's LombScargle(nterms=K), standard normalisation): with weights w = 1 / sigma^2 (equal
// when empty) and the floating mean, power = (chi2_0 - chi2(f)) / chi2_0, chi2_0 the weighted
// squares about the weighted mean and chi2(f) those left by the best
// c + sum_k [a_k cos(2 pi k f t) + b_k sin(2 pi k f t)]. Amplitude is the fundamental's,
// sqrt(a_1^2 + b_1^2). The normal equations need the weights' sums at m omega for m up to
// 2 terms and the values' up to terms: each from the one placement of the times. Where the
// columns are close to dependent (long periods, and near the sampling's aliases of 0) the
// transform's errors would show, and that frequency's sums are taken term by term in extended
// precision; a harmonic the samples cannot tell from the others and the constant at all (as at
// even sampling's Nyquist frequency) is left out of the fit there.
class THarmonicSums {
  public:
    // 1 <= terms <= MostTerms, or std::invalid_argument; times, weights and grid outlive the
    // plan.
    THarmonicSums(std::span<const double> t, std::span<const double> weights, const TTrialGrid& grid,
                  unsigned terms, unsigned threads);
    // Safe to call from several threads at once.
    TLombScargle Periodogram(std::span<const double> y, unsigned threads) const;

    // A frequency's fit: its power, the fundamental's amplitude, and the smallest pivot of the
    // normal equations (each column's weighted variance left by the ones before it).
    struct TFit {
        double Power = 0;
        double Amplitude = 0;
        long double SmallestPivot = 0;
    };

  private:
    // The fit at the grid's frequency k from the weighted columns themselves, orthogonalised in
    // extended precision: for frequencies where the normal equations are close to singular.
    TFit DirectFit(std::size_t k, std::span<const double> y, long double mean, long double YY) const;

    std::span<const double> FTimes;
    unsigned FTerms;
    long double FEpoch;
    TUnwrittenVector<double> FWeights;
    const TTrialGrid& FGrid;
    // The plans at m omega, m = 1 .. 2 terms, the later ones through the first's placement, and
    // the weights' sums through them.
    std::vector<std::unique_ptr<TTrigSumPlan>> FPlans;
    std::vector<std::vector<std::complex<double>>> FWeightSums;
};

} // namespace zeltrovan

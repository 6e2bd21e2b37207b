#pragma once

#include "model/TrialGrid.h"
#include "numeric/UnwrittenVector.h"
#include "periodogram/TrigSums.h"
#include "periodogram/ZechmeisterKurster.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zeltrovan {

// The most bands one series may hold: each adds its own columns to every frequency's fit.
inline constexpr std::size_t MostBands = 64;

// The shared terms K0 and each band's own terms K1 of the multiband model, each 0 to
// MostTerms, K0 + K1 at least 1.
struct TMultibandTerms {
    unsigned Base = 1;
    unsigned Band = 1;
};

// The points a band needs for its own terms to be determined: its offset and two
// coefficients a harmonic.
constexpr std::size_t BandPointsNeeded(const TMultibandTerms& terms) noexcept {
    return 2 * std::size_t{terms.Band} + 1;
}

// One band's part of the fit at a frequency: the fundamental's amplitude of its whole shape
// (shared and own terms), and its offset, the model's value less every harmonic.
struct TBandFit {
    double Amplitude = 0;
    double Offset = 0;
};

struct TMultibandFit {
    double Power = 0;
    // Indexed by band; a band left out (too few points) keeps zeros.
    std::vector<TBandFit> Bands;
};

// The multiband periodogram of VanderPlas & Ivezić, ApJ 812 (2015) 18, unregularised (astropy's
// LombScargleMultiband(nterms_base=K0, nterms_band=K1), its flexible method, without the
// regularisation): each band b is fitted by
//   y = c_b + sum_{k<=K0} [a_k cos k omega tau + b_k sin k omega tau]
//           + sum_{k<=K1} [a_bk cos k omega tau + b_bk sin k omega tau],
// the first sum shared by every band, with weights 1 / sigma^2 (equal when empty), and
// power = (chi2_0 - chi2(f)) / chi2_0, chi2_0 the weighted squares about each band's own
// weighted mean. The shared harmonics up to K1 lie in the span of the bands' own, so the fit
// takes each band's harmonics 1 .. K1 and the shared ones K1 + 1 .. K0 alone: none depends on
// another. Each band's normal equations come from its own weights' sums at m omega (m up to
// 2 max(K0, K1)) and its values' (up to max(K0, K1)), all from one placement of its times
// through the transform; where a band's columns or the shared ones are close to dependent the
// frequency is fitted from the columns themselves in extended precision, as THarmonicSums does.
// A band with fewer than BandPointsNeeded points is left out, its points with it.
class TMultibandSums {
  public:
    // bands[j] < bandCount is point j's band, bandCount at most MostBands; terms within their
    // bounds, or std::invalid_argument. Times, weights and grid outlive the plan.
    TMultibandSums(std::span<const double> t, std::span<const double> weights,
                   std::span<const std::uint32_t> bands, std::size_t bandCount, const TTrialGrid& grid,
                   TMultibandTerms terms, unsigned threads);
    // The power per frequency, and as amplitude the bands' fundamental amplitudes' root mean
    // square under the weights. Safe to call from several threads at once.
    TLombScargle Periodogram(std::span<const double> y, unsigned threads) const;
    // The fit at the grid's frequency k, from the columns themselves in extended precision.
    TMultibandFit FitAt(std::span<const double> y, std::size_t k) const;
    // The points each band gives the fit: 0 for a band left out.
    const std::vector<std::size_t>& BandPoints() const noexcept { return FBandPoints; }

  private:
    struct TBandRange {
        std::size_t Band, From, To; // the band's points at [From, To) of the grouped order
    };
    // Values in the grouped order, less their band's weighted mean, and that mean per band.
    struct TCentred {
        std::vector<long double> Values;
        std::vector<long double> Means;
        long double Squares = 0;
    };
    TCentred Centred(std::span<const double> y) const;
    TMultibandFit DirectFit(const TCentred& centred, std::size_t k) const;

    TMultibandTerms FTerms;
    unsigned FHarmonics; // max(K0, K1)
    long double FEpoch;
    const TTrialGrid& FGrid;
    std::size_t FBandCount;
    std::vector<std::size_t> FBandPoints;
    // The points of the bands kept, grouped by band in their order: where each came from, its
    // time and its weight normalised over them all.
    std::vector<std::size_t> FOrder;
    std::vector<double> FTimes;
    TUnwrittenVector<double> FWeights;
    std::vector<TBandRange> FRanges;
    std::vector<long double> FBandWeights; // each kept band's share of the weights
    // For each kept band, the plans at m omega, m = 1 .. 2 FHarmonics, through its first's
    // placement, and its weights' sums through them.
    std::vector<std::vector<std::unique_ptr<TTrigSumPlan>>> FPlans;
    std::vector<std::vector<std::vector<std::complex<double>>>> FWeightSums;
};

} // namespace zeltrovan

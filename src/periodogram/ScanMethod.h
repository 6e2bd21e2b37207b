#pragma once

#include "model/TrialGrid.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace zeltrovan {

// A spectrum on a grid: the amplitude per frequency and, for methods that have one, the power
// (empty otherwise). Peaks are ranked by power where there is one, by amplitude elsewhere.
struct TSpectrum {
    std::vector<double> Amplitude;
    std::vector<double> Power;

    double Score(std::size_t k) const { return Power.empty() ? Amplitude[k] : Power[k]; }
    // The index of the highest score, the first of equals.
    std::size_t Best() const;
};

// A method prepared for one series' times, weights and grid (which outlive it), scanning
// values on them: the bootstrap's permutations and the prewhitening's residuals all go through
// one. Scan may run on `threads` threads and be called from several at once; its result does
// not depend on the threads.
class TScanner {
  public:
    virtual ~TScanner() = default;
    virtual TSpectrum Scan(std::span<const double> values, unsigned threads) const = 0;
};

// A way to turn a series into a spectrum, for the significance, the residual spectra and
// prewhitening alike.
class TScanMethod {
  public:
    virtual ~TScanMethod() = default;
    // times ascending; weights 1 / sigma^2, or empty for equal weights.
    virtual std::unique_ptr<TScanner> Prepare(std::span<const double> times, std::span<const double> weights,
                                              const TTrialGrid& grid, unsigned threads) const = 0;
    // Whether the spectrum has a power whose Baluev (2008) false-alarm probability means
    // something.
    virtual bool HasPower() const = 0;
    // The harmonics of the shape the method fits at a frequency: each component found carries
    // them.
    virtual unsigned Harmonics() const { return 1; }
    // Whether the spectrum's amplitudes are those of a least-squares sine at each frequency, so
    // that the residuals' ones measure the noise there.
    virtual bool SineAmplitudes() const { return false; }

    TSpectrum Scan(std::span<const double> times, std::span<const double> values,
                   std::span<const double> weights, const TTrialGrid& grid, unsigned threads) const {
        return Prepare(times, weights, grid, threads)->Scan(values, threads);
    }
};

// The generalized Lomb–Scargle periodogram (Zechmeister & Kürster 2009), of one sine or of a
// model of several harmonics (THarmonicSums; Baluev's probability holds for one alone).
class TLombScargleMethod final : public TScanMethod {
  public:
    explicit TLombScargleMethod(unsigned terms = 1) : FTerms(terms) {}
    std::unique_ptr<TScanner> Prepare(std::span<const double> times, std::span<const double> weights,
                                      const TTrialGrid& grid, unsigned threads) const override;
    bool HasPower() const override { return FTerms == 1; }
    unsigned Harmonics() const override { return FTerms; }
    bool SineAmplitudes() const override { return true; }

  private:
    unsigned FTerms;
};

// The program's own chain on the values: derivative, three-sigma filter, offset removal and
// the eight-phase correlation scan; it has no use for weights. Its Scan throws TFailure with
// the chain's message when a step stops (equal times, too few points).
class TDerivativeMethod final : public TScanMethod {
  public:
    std::unique_ptr<TScanner> Prepare(std::span<const double> times, std::span<const double> weights,
                                      const TTrialGrid& grid, unsigned threads) const override;
    bool HasPower() const override { return false; }
};

} // namespace zeltrovan

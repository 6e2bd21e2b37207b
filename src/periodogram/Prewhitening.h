#pragma once

#include "periodogram/Bootstrap.h"
#include "periodogram/ScanMethod.h"
#include "periodogram/SineFit.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zeltrovan {

struct TPrewhiteningOptions {
    std::size_t Components = 1;
    // Permutations for fap_bootstrap of each component (0: none).
    TBootstrapOptions Bootstrap;
    // A later peak is noise when its Baluev false-alarm probability reaches FapLimit or, for a
    // method without power, its S/N falls below SnrLimit (Breger et al. 1993): the amplitude of
    // the sine at its frequency in the residuals it was found in, over the noise of the
    // residuals left after it. The residuals' amplitude, not the joint fit's, judges it: a
    // peak in the leakage beside a strong component would otherwise take that component's
    // amplitude in the joint fit.
    double FapLimit = 0.01;
    double SnrLimit = 4;
    unsigned Threads = 1;
};

// One component found: the grid's peak in the spectrum it was found in, its significance
// there, and the values and errors of the joint fit; Snr on the final residuals.
struct TFoundComponent {
    double GridPeriod = 0; // as the spectrum prints it
    double GridFrequency = 0;
    double GridAmplitude = 0;
    std::optional<double> Power;
    std::optional<double> Fap;
    std::optional<double> FapBootstrap;
    double Snr = 0;
    TSineComponent Fit;
    TSineComponent Error;
    // With a method of several harmonics: each harmonic's fit and errors (the first the
    // fundamental's, Fit and Error), and the fitted shape's peak-to-peak amplitude.
    std::vector<TSineComponent> Harmonics;
    std::vector<TSineComponent> HarmonicErrors;
    double PeakToPeak = 0;
    // Its fitted frequency's relation to the earlier components' (FrequencyRelation): "2f1",
    // "f1+f2", or empty.
    std::string Relation;
};

// Why prewhitening found fewer components than asked for.
enum class TPrewhiteningStop {
    AllFound,
    NoiseByFap,   // the next peak's false-alarm probability said noise
    NoiseBySnr,   // the next peak's S/N said noise
    NotConverged, // the joint fit did not settle; the components before it stand
};

struct TPrewhitening {
    // The first component is always reported, however weak; Converged tells whether its fit
    // and every later one settled.
    std::vector<TFoundComponent> Components;
    bool Converged = false;
    TPrewhiteningStop Stop = TPrewhiteningStop::AllFound;
    double Offset = 0;
    double OffsetError = 0;
};

// A method prepared for one series and its spectrum on the grid, the one scan a spectrum
// needs; prewhitening, which finds its first peak there, is the further work only a caller
// that shows components asks for. times, values, weights (1 / sigma^2, or empty) and grid
// outlive it; the method need not.
class TPeriodogram {
  public:
    TPeriodogram(const TScanMethod& method, std::span<const double> times, std::span<const double> values,
                 std::span<const double> weights, const TTrialGrid& grid, unsigned threads);

    // The spectrum of the values as read.
    const TSpectrum& Spectrum() const noexcept { return FSpectrum; }

    // Find the best peak, fit every component found so far together (FitSines), subtract them
    // from the values and rescan the residuals with the same prepared method, until Components
    // are found or the next one is noise.
    TPrewhitening Prewhiten(const TPrewhiteningOptions& options) const;

    unsigned Harmonics() const noexcept { return FHarmonics; }

  private:
    bool FHasPower;
    unsigned FHarmonics;
    std::span<const double> FTimes;
    std::span<const double> FValues;
    std::span<const double> FWeights;
    const TTrialGrid& FGrid;
    std::unique_ptr<TScanner> FScanner;
    TSpectrum FSpectrum;
};

} // namespace zeltrovan

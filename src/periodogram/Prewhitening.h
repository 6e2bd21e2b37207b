#pragma once

#include "periodogram/Baseline.h"
#include "periodogram/Bootstrap.h"
#include "periodogram/ComponentFlags.h"
#include "periodogram/RedNoise.h"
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
    // Draws for fap_bootstrap of each component (0: none).
    TBootstrapOptions Bootstrap;
    // Whether the bootstrap's block comes from the runs of each fit's residuals (AutoBlock)
    // rather than Bootstrap.Block.
    bool AutoBlock = false;
    // A later peak is noise when its false-alarm probability (fap_bootstrap where the bootstrap
    // runs on a method with power, which holds under red noise; Baluev's otherwise) reaches
    // FapLimit or, for a method without power, its S/N falls below SnrLimit (Breger et al. 1993): the
    // amplitude of the sine at its frequency in the residuals it was found in, over the noise of the
    // residuals left after it. The residuals' amplitude, not the joint fit's, judges it: a
    // peak in the leakage beside a strong component would otherwise take that component's
    // amplitude in the joint fit.
    double FapLimit = 0.01;
    double SnrLimit = 4;
    // Half the band of frequencies whose residual amplitudes make a peak's noise; 20 peak
    // widths (20 / span) when not given.
    std::optional<double> SnrHalfWidth;
    // The time the phases are given at: Epoch, or the weighted mean time where EpochAtMean; the
    // phase at 0 of Julian dates carries errors of hundreds of radians.
    double Epoch = 0;
    bool EpochAtMean = false;
    // A trend and zero points fitted with the sines and removed before each scan.
    TBaselineOptions Baseline;
    unsigned Threads = 1;
};

// One component found: the grid's peak in the spectrum it was found in, its significance
// there, and the values and errors of the joint fit; Snr on the final residuals. A component
// whose joint fit did not settle is kept frozen at its grid frequency and the residuals'
// linear sine there (Fit), with errors 0, and flagged NotConverged. With fewer than 5 points
// per fitted parameter (FewPoints) neither the fap nor the S/N means anything and both are
// empty; the power is never above 1, where rounding would put a perfect fit.
struct TFoundComponent {
    double GridPeriod = 0; // as the spectrum prints it
    double GridFrequency = 0;
    double GridAmplitude = 0;
    std::optional<double> Power;
    std::optional<double> Fap;
    std::optional<double> FapBootstrap;
    std::optional<double> Snr;
    // The amplitude over the median of the same residual amplitudes, those within a peak width
    // of its frequency left out: a neighbouring peak in the band does not lower it.
    std::optional<double> SnrMedian;
    TSineComponent Fit;
    // The least-squares errors multiplied for the noise's colour (by the final residuals' local
    // spectrum where the method's amplitudes are a sine's, their ErrorFactor elsewhere), and as
    // they were, which hold for white noise alone.
    TSineComponent Error;
    TSineComponent ErrorWhite;
    TComponentFlags Flags;
    // With a method of several harmonics: each harmonic's fit and errors (the first the
    // fundamental's, Fit and Error), and the fitted shape's peak-to-peak amplitude.
    std::vector<TSineComponent> Harmonics;
    std::vector<TSineComponent> HarmonicErrors;
    double PeakToPeak = 0;
    // Its fitted frequency's relation to the earlier components' (FrequencyRelation): "2f1",
    // "f1+f2", or empty.
    std::string Relation;
};

// Whether a component is counted real: its fap (fap_bootstrap where the bootstrap ran) below
// 0.01, its S/N at least 4, and no flag saying the fap does not hold.
bool Significant(const TFoundComponent& component);

// Why prewhitening found fewer components than asked for.
enum class TPrewhiteningStop {
    AllFound,
    NoiseByFap,   // the next peak's false-alarm probability said noise
    NoiseBySnr,   // the next peak's S/N said noise
    NotConverged, // even the fit without the unsettled component failed; the components before it stand
};

struct TPrewhitening {
    // The first component is always reported, however weak; Converged tells whether every
    // component's fit settled.
    std::vector<TFoundComponent> Components;
    bool Converged = false;
    TPrewhiteningStop Stop = TPrewhiteningStop::AllFound;
    double Offset = 0;
    double OffsetError = 0;
    // The time of every component's Fit.Phase and its error.
    double Epoch = 0;
    // The colour of the final residuals; a red one flags every component RedNoise.
    TNoiseColour Noise;
};

// A method prepared for one series and its spectrum on the grid, the one scan a spectrum
// needs; prewhitening, which finds its first peak there, is the further work only a caller
// that shows components asks for. The method, times, values, weights (1 / sigma^2, or empty)
// and grid outlive it (the bootstrap prepares the method again for each draw's weights).
class TPeriodogram {
  public:
    TPeriodogram(const TScanMethod& method, std::span<const double> times, std::span<const double> values,
                 std::span<const double> weights, const TTrialGrid& grid, unsigned threads);
    TPeriodogram(TScanMethod&&, std::span<const double>, std::span<const double>, std::span<const double>,
                 const TTrialGrid&, unsigned) = delete;

    // The spectrum of the values as read.
    const TSpectrum& Spectrum() const noexcept { return FSpectrum; }

    // Find the best peak, fit every component found so far together (FitSines), subtract them
    // from the values and rescan the residuals with the same prepared method, until Components
    // are found or the next one is noise.
    TPrewhitening Prewhiten(const TPrewhiteningOptions& options) const;

    unsigned Harmonics() const noexcept { return FHarmonics; }

  private:
    // Every component's phase and error at the epoch (a refit on times counted from it), the
    // result's epoch set to it; the result stays at 0 where that refit does not settle.
    void PhasesAt(double epoch, std::span<const double> target, std::span<const TSineComponent> fitted,
                  std::span<const std::size_t> fittedAt, unsigned threads, TPrewhitening& result) const;

    const TScanMethod& FMethod;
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

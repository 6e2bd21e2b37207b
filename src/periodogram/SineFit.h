#pragma once

#include <span>
#include <vector>

namespace zeltrovan {

// One component of c + sum_k a_k sin(2 pi f_k t + phi_k): frequency in cycles per unit of
// time, amplitude in the values' unit, phase in radians at t = 0, in [0, 2 pi).
struct TSineComponent {
    double Frequency = 0;
    double Amplitude = 0;
    double Phase = 0;
};

// The nonlinear least-squares fit of every component and the offset together
// (Levenberg–Marquardt), weighted by 1 / sigma^2 when weights are given. The standard errors
// are the square roots of the covariance (J^T W J)^-1 scaled by the residual variance
// chi^2 / (N - parameters), the errors curve_fit reports and Montgomery & O'Donoghue (1999)
// give for white noise. A fit that does not settle, or leaves no degrees of freedom, has
// Converged false; its values are then those of the last accepted step and its errors 0.
struct TSineFit {
    bool Converged = false;
    double Offset = 0;
    double OffsetError = 0;
    std::vector<TSineComponent> Components;
    std::vector<TSineComponent> Errors;
    // values - model at each time.
    std::vector<double> Residuals;
};

// From the components' starting values (frequencies from a grid, amplitudes and phases from
// LinearSine or an earlier fit). With harmonics H above 1 each component is a shape of H
// harmonics locked to its frequency, sum_h a_h sin(2 pi h f t + phi_h): start then holds H
// entries a component (its harmonics in order, their frequencies ignored but the first's), and
// so do the fit's Components and Errors, each harmonic at h f with h times f's error. The sums
// over the points run on up to `threads` threads (0: the usable CPUs), the same bits on any.
TSineFit FitSines(std::span<const double> times, std::span<const double> values,
                  std::span<const double> weights, std::span<const TSineComponent> start,
                  unsigned harmonics = 1, unsigned threads = 1);

// The weighted linear least-squares sine of the given frequency, c + a sin(2 pi f t + phi): the
// starting values for a new component.
TSineComponent LinearSine(std::span<const double> times, std::span<const double> values,
                          std::span<const double> weights, double frequency);
// The same for the shape of `harmonics` harmonics of the frequency, one sine a harmonic.
std::vector<TSineComponent> LinearHarmonics(std::span<const double> times, std::span<const double> values,
                                            std::span<const double> weights, double frequency,
                                            unsigned harmonics);

// The difference between the highest and the lowest value over a cycle of the shape the
// harmonics of one component make (the fundamental first).
double PeakToPeak(std::span<const TSineComponent> harmonics);

} // namespace zeltrovan

#pragma once

#include <cstddef>
#include <span>

namespace zeltrovan {

// How correlated a fit's residuals are, in time order (each scaled by its weight's square
// root where errors are given, so that a noisy point counts as one of its own kind).
// Runs: the mean length of a run of residuals of one sign (Schwarzenberg-Czerny, MNRAS 253
// (1991) 198), 2 for white noise and longer for correlated noise, about the correlation length
// in points. Beta: the spread of means of n consecutive residuals over what white noise would
// give, sigma_1 / sqrt(n) sqrt(M / (M - 1)) for M bins, averaged over n = 2, 4, 8, ... up to
// longestBin (at least 2), the points the longest fitted period spans, while there are 8 bins
// or more (Pont, Zucker & Queloz, MNRAS 373 (2006) 231): correlations longer than the period
// do not widen its errors. 1 for white noise, and 1 where the residuals are too few to bin.
struct TNoiseColour {
    double Runs = 2;
    double Beta = 1;
};
TNoiseColour NoiseColour(std::span<const double> residuals, std::span<const double> weights,
                         std::size_t longestBin);

// Whether the colour is clearly red: beta above 1.5, or runs three standard deviations of
// white noise's mean run (2 / sqrt(N) for N residuals) above 2.
bool IsRed(const TNoiseColour& colour, std::size_t points);

// What the least-squares errors are multiplied by under correlated noise where the method's
// spectrum is no sine's amplitude to read the noise's level from (the derivative method): the
// larger of sqrt(Runs / 2) and Beta, never below 1, so white noise keeps its errors.
double ErrorFactor(const TNoiseColour& colour);

// The moving-block bootstrap's block for --block auto: about twice the integrated correlation
// time, Runs^2 / 2 points (an AR(1)'s correlation time is close to Runs^2 / 2.5), from 1 to N / 2.
std::size_t AutoBlock(const TNoiseColour& colour, std::size_t points);

} // namespace zeltrovan

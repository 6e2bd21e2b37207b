/*
 * Measures how far a peak of the spectrum stands above the residuals' amplitudes around its
 * frequency. The noise floor is either the mean or the median of the grid points near the peak,
 * and both routes end in the same ratio, which stays finite. The mean walks outward from the
 * nearest grid point, while the median scans every residual amplitude. Either falls back to the
 * nearest point alone when the band holds none.
 */
#include "periodogram/Breger.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zeltrovan {

namespace {

// Infinite, over a zero noise floor, as the largest double, so that it stays a number.
double Ratio(long double amplitude, long double noise) {
    // Written as a negated comparison so that a NaN noise floor takes this branch along with zero.
    if (!(noise > 0)) {
        return std::numeric_limits<double>::max();
    }
    // The quotient is capped while still a long double, since it may exceed what a double can
    // hold.
    return static_cast<double>(std::min<long double>(amplitude / noise, std::numeric_limits<double>::max()));
}

} // namespace

double BregerSignalToNoise(double amplitude, double frequency, double halfWidth, const TTrialGrid& grid,
                           std::span<const double> residualAmplitudes) {
    const auto inBand = [&](std::size_t k) {
        return std::fabs(TrialFrequency(grid, k) - frequency) <= halfWidth;
    };
    // The grid's frequencies ascend, so those within the band are the run about the nearest:
    // found from there, not from every frequency of the grid, and summed in their order.
    const std::size_t size = std::min(residualAmplitudes.size(), grid.Periods.size());
    long double sum = 0;
    std::size_t count = 0;
    if (size > 0) {
        // The nearest index comes from the whole grid, so it is held to the last point that also
        // has an amplitude.
        const std::size_t nearest = std::min(NearestFrequencyIndex(grid, frequency), size - 1);
        std::size_t first = nearest;
        // Each walk stops at the first neighbour outside the band. At frequency 2 with a half
        // width of 0.5 and a grid step of 0.25, the run is 1.5 to 2.5, five points.
        while (first > 0 && inBand(first - 1)) {
            --first;
        }
        std::size_t last = nearest;
        while (last + 1 < size && inBand(last + 1)) {
            ++last;
        }
        for (std::size_t k = first; k <= last; ++k) {
            // The walks never test the nearest point itself, which lies outside the band when the
            // grid is coarser than the band is wide.
            if (inBand(k)) {
                sum += residualAmplitudes[k];
                ++count;
            }
        }
    }
    if (count == 0) {
        sum = residualAmplitudes[NearestFrequencyIndex(grid, frequency)];
        count = 1;
    }
    return Ratio(amplitude, sum / static_cast<long double>(count));
}

double LocalMedianAmplitude(double frequency, double halfWidth, double gap, const TTrialGrid& grid,
                            std::span<const double> residualAmplitudes) {
    const auto band = [&](double nearest) {
        std::vector<double> amplitudes;
        for (std::size_t k = 0; k < residualAmplitudes.size(); ++k) {
            const long double distance = std::fabs(TrialFrequency(grid, k) - frequency);
            if (distance <= halfWidth && distance >= nearest) {
                amplitudes.push_back(residualAmplitudes[k]);
            }
        }
        return amplitudes;
    };
    std::vector<double> amplitudes = band(gap);
    if (amplitudes.empty()) {
        // A gap of 0 excludes nothing, so points near the peak come back in.
        amplitudes = band(0);
    }
    if (amplitudes.empty()) {
        return residualAmplitudes[NearestFrequencyIndex(grid, frequency)];
    }
    const auto middle = amplitudes.begin() + static_cast<std::ptrdiff_t>(amplitudes.size() / 2);
    std::nth_element(amplitudes.begin(), middle, amplitudes.end());
    if (amplitudes.size() % 2 == 1) {
        return *middle;
    }
    // For an even count, middle is the upper of the two central values, and nth_element leaves
    // nothing larger before it, so the largest there is the lower one. From 4, 1, 3, 2 these are 3
    // and 2, giving 2.5.
    return (*middle + *std::max_element(amplitudes.begin(), middle)) / 2;
}

double MedianSignalToNoise(double amplitude, double frequency, double halfWidth, double gap,
                           const TTrialGrid& grid, std::span<const double> residualAmplitudes) {
    return Ratio(amplitude, LocalMedianAmplitude(frequency, halfWidth, gap, grid, residualAmplitudes));
}

} // namespace zeltrovan

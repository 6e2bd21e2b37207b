/*
 * Measures how far a fit's residuals depart from independent noise and turns that into decisions.
 * NoiseColour makes one pass for runs of equal sign and then bins the residuals at doubling sizes
 * through BinnedSpread. The resulting TNoiseColour, with a point count where needed, is what
 * IsRed, ErrorFactor and AutoBlock work from. Residuals must arrive in time order, because both
 * measures compare neighbours.
 */
#include "periodogram/RedNoise.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zeltrovan {

namespace {

constexpr double RedBeta = 1.5;
constexpr double WhiteRuns = 2;
constexpr std::size_t FewestBins = 8;

// The spread of the means of consecutive groups of n, with the count of groups.
double BinnedSpread(std::span<const double> r, std::size_t n, std::size_t& bins) {
    // Points past the last full group are dropped: 17 values in groups of 2 give 8 bins.
    bins = r.size() / n;
    std::vector<double> means(bins);
    for (std::size_t b = 0; b < bins; ++b) {
        long double sum = 0;
        for (std::size_t j = b * n; j < (b + 1) * n; ++j) {
            sum += r[j];
        }
        means[b] = static_cast<double>(sum / static_cast<long double>(n));
    }
    long double mean = 0;
    for (const double m : means) {
        mean += m;
    }
    mean /= static_cast<long double>(bins);
    long double squares = 0;
    for (const double m : means) {
        squares += (m - mean) * (m - mean);
    }
    // Divides by bins - 1, so at least two bins are needed; NoiseColour asks for no fewer than
    // FewestBins.
    return static_cast<double>(std::sqrt(squares / static_cast<long double>(bins - 1)));
}

} // namespace

TNoiseColour NoiseColour(std::span<const double> residuals, std::span<const double> weights,
                         std::size_t longestBin) {
    std::vector<double> r(residuals.begin(), residuals.end());
    for (std::size_t j = 0; j < weights.size() && j < r.size(); ++j) {
        r[j] *= std::sqrt(weights[j]);
    }
    TNoiseColour colour;
    // Zero residuals belong to no run.
    std::size_t runs = 0;
    std::size_t signs = 0;
    bool negative = false;
    for (const double v : r) {
        if (v == 0) {
            continue;
        }
        // Signs + + - + make 3 runs of 4 residuals, a mean of 1.33; in +, 0, + the zero is skipped
        // and the run goes on.
        runs += signs == 0 || std::signbit(v) != negative ? 1 : 0;
        negative = std::signbit(v);
        ++signs;
    }
    if (runs > 0) {
        colour.Runs = static_cast<double>(signs) / static_cast<double>(runs);
    }
    std::size_t bins = 0;
    const double single = r.size() >= 2 * FewestBins ? BinnedSpread(r, 1, bins) : 0;
    // Written as a negation so that a NaN spread also returns here, leaving Beta at 1.
    if (!(single > 0)) {
        return colour;
    }
    double ratios = 0;
    std::size_t count = 0;
    for (std::size_t n = 2; n <= std::max<std::size_t>(longestBin, 2) && r.size() / n >= FewestBins; n *= 2) {
        const double spread = BinnedSpread(r, n, bins);
        const double white = single / std::sqrt(static_cast<double>(n)) *
                             std::sqrt(static_cast<double>(bins) / static_cast<double>(bins - 1));
        ratios += spread / white;
        ++count;
    }
    colour.Beta = count > 0 ? ratios / static_cast<double>(count) : 1;
    return colour;
}

bool IsRed(const TNoiseColour& colour, std::size_t points) {
    // For 100 points this is 0.2, so runs above 2.6 count as red.
    const double whiteSpread = points > 0 ? 2 / std::sqrt(static_cast<double>(points)) : 0;
    return colour.Beta > RedBeta || colour.Runs > WhiteRuns + 3 * whiteSpread;
}

double ErrorFactor(const TNoiseColour& colour) {
    return std::max({1.0, std::sqrt(colour.Runs / WhiteRuns), colour.Beta});
}

std::size_t AutoBlock(const TNoiseColour& colour, std::size_t points) {
    // Runs of 6 give a block of 18, cut to 10 for a series of 20 points.
    const double block = std::ceil(colour.Runs * colour.Runs / 2);
    return std::clamp<std::size_t>(static_cast<std::size_t>(block), 1, std::max<std::size_t>(points / 2, 1));
}

} // namespace zeltrovan

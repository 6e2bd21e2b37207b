#include "periodogram/HarmonicSums.h"

#include "numeric/Turns.h"
#include "periodogram/HarmonicProducts.h"
#include "periodogram/Parts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace zeltrovan {

namespace {

// The fit's pivots with the weights summing to 1: a column's weighted variance is at most 1.
// Below FragilePivot the transform's errors (1e-13 of the largest sum) would reach 1e-9 of the
// power, and the fit is made from the columns themselves; below DroppedPivot a harmonic adds
// nothing the others and the constant do not, and the rounding would decide its coefficient.
constexpr long double FragilePivot = 1e-3L;
constexpr long double DroppedPivot = 1e-10L;

constexpr long double EqualValues = 1e-30L;

constexpr std::size_t MostColumns = 2 * MostTerms;

using TColumnValues = std::array<long double, MostColumns + 1>;
using TKeptColumns = std::array<bool, MostColumns + 1>;

// x from R x = z for the upper triangle R(row, column) of the first n columns, x 0 where a
// column was left out.
template <class Upper>
void SolveUpper(std::size_t n, const TKeptColumns& kept, const TColumnValues& z, Upper R, TColumnValues& x) {
    for (std::size_t i = n; i-- > 0;) {
        if (kept[i]) {
            long double sum = z[i];
            for (std::size_t k = i + 1; k < n; ++k) {
                sum -= R(i, k) * x[k];
            }
            x[i] = sum / R(i, i);
        }
    }
}

// The fit from the sums: weights[m] = sum w e^{i m omega tau} for m = 0 .. 2 terms (weights[0]
// = 1) and values[m] = sum w (y - mean) e^{i m omega tau} for m = 1 .. terms. The columns are
// cos k omega tau and sin k omega tau about their weighted means; Cholesky on their matrix
// leaves out a column whose pivot vanishes.
THarmonicSums::TFit FitFromSums(std::span<const std::complex<long double>> weights,
                                std::span<const std::complex<long double>> values, unsigned terms,
                                long double YY) {
    const std::size_t n = 2 * terms;
    const THarmonicWeights sums{weights.data()};
    // The columns' products about their weighted means (weights[0] = 1).
    const auto entry = [&](std::size_t i, std::size_t j) {
        return sums.Product(i, j) - sums.Column(i) * sums.Column(j);
    };
    std::array<long double, MostColumns * MostColumns> L{};
    TColumnValues z{}, x{};
    TKeptColumns kept{};
    THarmonicSums::TFit fit;
    fit.SmallestPivot = 1;
    for (std::size_t i = 0; i < n; ++i) {
        long double pivot = entry(i, i);
        for (std::size_t k = 0; k < i; ++k) {
            pivot -= L[i * MostColumns + k] * L[i * MostColumns + k];
        }
        fit.SmallestPivot = std::min(fit.SmallestPivot, pivot);
        if (!(pivot > DroppedPivot)) {
            continue;
        }
        kept[i] = true;
        const long double root = std::sqrt(pivot);
        L[i * MostColumns + i] = root;
        for (std::size_t j = i + 1; j < n; ++j) {
            long double sum = entry(j, i);
            for (std::size_t k = 0; k < i; ++k) {
                sum -= L[j * MostColumns + k] * L[i * MostColumns + k];
            }
            L[j * MostColumns + i] = sum / root;
        }
    }
    long double explained = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (kept[i]) {
            long double sum = i % 2 == 0 ? values[i / 2 + 1].real() : values[i / 2 + 1].imag();
            for (std::size_t k = 0; k < i; ++k) {
                sum -= L[i * MostColumns + k] * z[k];
            }
            z[i] = sum / L[i * MostColumns + i];
            explained += z[i] * z[i];
        }
    }
    // The coefficients back from z: the fundamental's two are the first.
    SolveUpper(
        n, kept, z, [&](std::size_t row, std::size_t column) { return L[column * MostColumns + row]; }, x);
    fit.Power = static_cast<double>(explained / YY);
    fit.Amplitude = static_cast<double>(std::sqrt(x[0] * x[0] + x[1] * x[1]));
    return fit;
}

} // namespace

THarmonicSums::THarmonicSums(std::span<const double> t, std::span<const double> weights,
                             const TTrialGrid& grid, unsigned terms, unsigned threads)
    : FTimes(t), FTerms(terms), FEpoch(MidTime(t)), FWeights(NormalisedWeights(weights, t.size())),
      FGrid(grid) {
    if (terms < 1 || terms > MostTerms) {
        throw std::invalid_argument("harmonics outside 1 to 10");
    }
    FPlans.push_back(PlanGridSums(t, grid, FEpoch));
    for (unsigned m = 2; m <= 2 * terms; ++m) {
        FPlans.push_back(FPlans.front()->Multiple(m));
    }
    for (const auto& plan : FPlans) {
        FWeightSums.push_back(plan->Execute(FWeights, threads));
    }
}

THarmonicSums::TFit THarmonicSums::DirectFit(std::size_t k, std::span<const double> y, long double mean,
                                             long double YY) const {
    const std::size_t n = FTimes.size();
    const std::size_t columns = 2 * FTerms + 1;
    const long double omega = TwoPiExtended * TrialFrequency(FGrid, k);
    std::vector<long double> basis(columns * n);
    std::vector<long double> R(columns * columns, 0);
    std::vector<long double> centred(n);
    TKeptColumns kept{};
    for (std::size_t j = 0; j < n; ++j) {
        centred[j] = std::sqrt(static_cast<long double>(FWeights[j])) * (y[j] - mean);
    }
    TColumnValues projection{};
    long double explained = 0;
    for (std::size_t c = 0; c < columns; ++c) {
        long double* q = &basis[c * n];
        const long double harmonic = static_cast<long double>((c + 1) / 2);
        for (std::size_t j = 0; j < n; ++j) {
            const long double angle = harmonic * omega * (FTimes[j] - FEpoch);
            q[j] = std::sqrt(static_cast<long double>(FWeights[j])) * (c == 0       ? 1.0L
                                                                       : c % 2 == 1 ? std::cos(angle)
                                                                                    : std::sin(angle));
        }
        // Gram–Schmidt twice over keeps the columns orthogonal to the extended precision's
        // rounding however close to dependent they start.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t b = 0; b < c; ++b) {
                if (!kept[b]) {
                    continue;
                }
                const long double* p = &basis[b * n];
                long double dot = 0;
                for (std::size_t j = 0; j < n; ++j) {
                    dot += p[j] * q[j];
                }
                for (std::size_t j = 0; j < n; ++j) {
                    q[j] -= dot * p[j];
                }
                R[b * columns + c] += dot;
            }
        }
        long double remainder = 0;
        for (std::size_t j = 0; j < n; ++j) {
            remainder += q[j] * q[j];
        }
        if (!(remainder > DroppedPivot)) {
            continue;
        }
        kept[c] = true;
        const long double norm = std::sqrt(remainder);
        R[c * columns + c] = norm;
        long double dot = 0;
        for (std::size_t j = 0; j < n; ++j) {
            q[j] /= norm;
            dot += q[j] * centred[j];
        }
        projection[c] = dot;
        explained += dot * dot;
    }
    // The coefficients from R x = Q' y: the fundamental's are the second and third.
    TColumnValues x{};
    SolveUpper(
        columns, kept, projection,
        [&](std::size_t row, std::size_t column) { return R[row * columns + column]; }, x);
    return {static_cast<double>(explained / YY), static_cast<double>(std::sqrt(x[1] * x[1] + x[2] * x[2])),
            0};
}

TLombScargle THarmonicSums::Periodogram(std::span<const double> y, unsigned threads) const {
    // Named, not bound in a structured binding, as the threads' lambda below takes them.
    const TWeightedCentred centred = WeightedCentred(y, FWeights);
    const long double Y = centred.Mean;
    const TUnwrittenVector<double>& wy = centred.Weighted;
    const long double YY = centred.Squares;
    const std::size_t count = FWeightSums.front().size();
    TLombScargle result;
    result.Power.assign(count, 0.0);
    result.Amplitude.assign(count, 0.0);
    // Spread below the rounding of the values about their mean: equal values.
    if (!(YY > EqualValues * Y * Y) || !(YY > 0)) {
        return result;
    }
    std::vector<std::vector<std::complex<double>>> valueSums;
    for (unsigned m = 0; m < FTerms; ++m) {
        valueSums.push_back(FPlans[m]->Execute(wy, threads));
    }
    ForEachIndex(count, threads, [&](std::size_t k) {
        std::array<std::complex<long double>, 2 * MostTerms + 1> weights{};
        std::array<std::complex<long double>, MostTerms + 1> values{};
        weights[0] = 1;
        for (unsigned m = 1; m <= 2 * FTerms; ++m) {
            weights[m] = std::complex<long double>(FWeightSums[m - 1][k]);
        }
        for (unsigned m = 1; m <= FTerms; ++m) {
            values[m] = std::complex<long double>(valueSums[m - 1][k]);
        }
        THarmonicSums::TFit fit = FitFromSums(std::span(weights.data(), 2 * FTerms + 1),
                                              std::span(values.data(), FTerms + 1), FTerms, YY);
        if (fit.SmallestPivot < FragilePivot) {
            fit = DirectFit(k, y, Y, YY);
        }
        result.Power[k] = fit.Power;
        result.Amplitude[k] = fit.Amplitude;
    });
    return result;
}

} // namespace zeltrovan

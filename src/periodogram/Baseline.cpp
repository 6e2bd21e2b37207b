/*
 * Builds orthonormal baseline shapes for one series and projects values onto them. The constructor
 * lays out raw columns, powers of scaled time and then steps at gaps, and Gram–Schmidt under the
 * weights turns them into the stored ones. The constant takes part in that but is not stored,
 * which keeps the mean out of every fit. Fitting changes nothing, so one object serves many sets
 * of values on the same times.
 */
#include "periodogram/Baseline.h"

#include <algorithm>
#include <cmath>

namespace zeltrovan {

namespace {

long double Dot(std::span<const double> w, std::span<const double> a, std::span<const double> b) {
    long double sum = 0;
    for (std::size_t j = 0; j < a.size(); ++j) {
        sum += static_cast<long double>(w[j]) * a[j] * b[j];
    }
    return sum;
}

} // namespace

TBaseline::TBaseline(std::span<const double> times, std::span<const double> weights,
                     const TBaselineOptions& options)
    : FWeights(times.size(), 1.0) {
    if (times.empty()) {
        return;
    }
    // Empty weights leave the ones set above; there must never be more weights than times.
    std::copy(weights.begin(), weights.end(), FWeights.begin());
    const auto [first, last] = std::minmax_element(times.begin(), times.end());
    const double middle = 0.5 * (*first + *last);
    const double half = 0.5 * (*last - *first);
    std::vector<std::vector<double>> raw;
    // Times are scaled to -1 to 1 so that high powers stay bounded: for 10 to 20, the time 20
    // becomes (20 - 15) / 5 = 1. Equal times make half zero and get no powers.
    for (std::size_t m = 1; m <= options.Degree && half > 0; ++m) {
        std::vector<double> column(times.size());
        for (std::size_t j = 0; j < times.size(); ++j) {
            column[j] = std::pow((times[j] - middle) / half, static_cast<double>(m));
        }
        raw.push_back(std::move(column));
    }
    // A step at each gap: the steps and the constant span the segments' zero points, the
    // first segment's being the offset's.
    for (std::size_t j = 1; options.SegmentGap && j < times.size(); ++j) {
        // Relies on ascending times. With a gap limit of 5, the times 0, 1, 2, 10, 11 give one
        // column 0, 0, 0, 1, 1.
        if (times[j] - times[j - 1] > *options.SegmentGap) {
            std::vector<double> column(times.size(), 0.0);
            std::fill(column.begin() + static_cast<std::ptrdiff_t>(j), column.end(), 1.0);
            raw.push_back(std::move(column));
        }
    }
    // Gram–Schmidt twice over, against the constant first; a column that adds nothing is left out.
    std::vector<double> constant(times.size(), 1.0);
    const long double norm = std::sqrt(Dot(FWeights, constant, constant));
    for (double& value : constant) {
        value = static_cast<double>(value / norm);
    }
    std::vector<std::vector<double>> basis = {constant};
    for (std::vector<double>& column : raw) {
        const long double before = std::sqrt(Dot(FWeights, column, column));
        // The second pass removes what rounding leaves along the basis when a column nearly lies
        // within it.
        for (int pass = 0; pass < 2; ++pass) {
            for (const std::vector<double>& q : basis) {
                const long double along = Dot(FWeights, q, column);
                for (std::size_t j = 0; j < column.size(); ++j) {
                    column[j] -= static_cast<double>(along * q[j]);
                }
            }
        }
        const long double after = std::sqrt(Dot(FWeights, column, column));
        // Measured against the column's own length, so its scale does not matter. With two
        // distinct times the square is 1 at both, parallel to the constant, and is dropped here.
        if (!(after > 1e-9L * before)) {
            continue;
        }
        for (double& value : column) {
            value = static_cast<double>(value / after);
        }
        basis.push_back(column);
        FColumns.push_back(std::move(column));
    }
}

// As the columns are orthonormal, each coefficient is a single weighted dot product and no system
// has to be solved. Needs one value for each time given to the constructor.
std::vector<double> TBaseline::Fit(std::span<const double> values) const {
    std::vector<double> model(values.size(), 0.0);
    for (const std::vector<double>& q : FColumns) {
        const long double along = Dot(FWeights, q, values);
        for (std::size_t j = 0; j < model.size(); ++j) {
            model[j] += static_cast<double>(along * q[j]);
        }
    }
    return model;
}

} // namespace zeltrovan

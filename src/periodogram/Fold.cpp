/*
 * Folds a time series at one frequency and evaluates the sine model at the same times. The model
 * uses the unfolded times, since its sines may have other frequencies than the fold's. Points are
 * then ordered by phase through an index, which keeps phase, value and model together.
 */
#include "periodogram/Fold.h"

#include "numeric/Turns.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zeltrovan {

namespace {

// cycles less its whole ones, in [0, 1).
long double CycleFraction(long double cycles) {
    const long double fraction = cycles - std::floor(cycles);
    // A tiny negative input less its floor of -1 can round up to exactly 1, which belongs at phase
    // 0.
    return fraction < 1 ? fraction : 0;
}

} // namespace

double ShapeAt(double t, double offset, std::span<const TSineComponent> sines) {
    long double value = offset;
    for (const TSineComponent& s : sines) {
        // Whole cycles go before the multiplication by two pi, so the sine's argument stays small
        // and precise at late times.
        const long double turns = CycleFraction(static_cast<long double>(s.Frequency) * t);
        value += s.Amplitude * std::sin(TwoPiExtended * turns + s.Phase);
    }
    return static_cast<double>(value);
}

TFolded FoldAt(std::span<const double> times, std::span<const double> values, double frequency, double offset,
               std::span<const TSineComponent> sines) {
    const std::size_t count = times.size();
    std::vector<double> phase(count), model(count);
    for (std::size_t j = 0; j < count; ++j) {
        phase[j] = static_cast<double>(CycleFraction(static_cast<long double>(frequency) * times[j]));
        model[j] = ShapeAt(times[j], offset, sines);
    }
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return phase[a] < phase[b]; });
    TFolded folded;
    for (const std::size_t j : order) {
        folded.Phase.push_back(phase[j]);
        folded.Value.push_back(values[j]);
        folded.Model.push_back(model[j]);
    }
    return folded;
}

} // namespace zeltrovan

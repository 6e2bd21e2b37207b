#include "ui/chart/SeriesBounds.h"

#include "ui/chart/VectorState.h"

#include <algorithm>

namespace zeltrovan::ui {

double NarrowestGap(std::span<const double> ascending) {
    double narrowest = 0;
    for (std::size_t i = 1; i < ascending.size(); ++i) {
        const double gap = ascending[i] - ascending[i - 1];
        if (gap > 0 && (narrowest == 0 || gap < narrowest)) {
            narrowest = gap;
        }
    }
    return narrowest;
}

std::optional<TSeriesBounds> SeriesBounds(const TSeries& series, TSeriesKind kind) {
    const auto xs = series.XValues();
    const auto ys = series.YValues();
    if (xs.empty()) {
        return std::nullopt;
    }
    ClearUpperVectorState();
    double low = ys[0];
    double high = ys[0];
    for (const double y : ys) {
        low = std::min(low, y);
        high = std::max(high, y);
    }
    TSeriesBounds bounds{{xs.front(), xs.back()}, {low, high}};
    if (kind == TSeriesKind::Bar) {
        const double halfGap = NarrowestGap(xs) / 2;
        bounds.X = {bounds.X.Min - halfGap, bounds.X.Max + halfGap};
        bounds.Y = {std::min(bounds.Y.Min, 0.0), std::max(bounds.Y.Max, 0.0)};
    }
    return bounds;
}

} // namespace zeltrovan::ui

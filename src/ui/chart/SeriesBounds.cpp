/*
 * Finds the value ranges of a series: X from its first and last values, which relies on ascending
 * x, and Y from a scan split into stripes. Each stripe writes only its own element of ranges, and
 * these are merged once RunStripes has returned.
 */
#include "ui/chart/SeriesBounds.h"

#include "ui/chart/Stripes.h"
#include "ui/chart/VectorState.h"

#include <algorithm>
#include <vector>

namespace zeltrovan::ui {

double NarrowestGap(std::span<const double> ascending) {
    double narrowest = 0;
    for (std::size_t i = 1; i < ascending.size(); ++i) {
        const double gap = ascending[i] - ascending[i - 1];
        // A narrowest of 0 means none found yet; repeated values are skipped, so 1, 1, 3, 4 gives
        // 1.
        if (gap > 0 && (narrowest == 0 || gap < narrowest)) {
            narrowest = gap;
        }
    }
    return narrowest;
}

std::optional<TSeriesBounds> SeriesBounds(const TSeries& series, TSeriesKind kind, unsigned threads) {
    const auto xs = series.XValues();
    const auto ys = series.YValues();
    if (xs.empty()) {
        return std::nullopt;
    }
    // Each stripe starts from the first value and the stripes' results are taken in order, so
    // the range is the one a single pass gives, not-a-numbers and signed zeros included.
    const unsigned stripes = threads != 0 ? threads : StripeThreads(ys.size());
    std::vector<TAxisRange> ranges(stripes, TAxisRange{ys[0], ys[0]});
    RunStripes(stripes, [&](unsigned k) {
        ClearUpperVectorState();
        // Each stripe ends where the next begins: 10 values in 3 stripes split at 3 and 6.
        const std::size_t from = ys.size() * k / stripes;
        const std::size_t to = ys.size() * (k + 1) / stripes;
        double low = ys[0];
        double high = ys[0];
        for (const double y : ys.subspan(from, to - from)) {
            // A comparison with a not-a-number is false and keeps the running value, so one is
            // passed over unless it is ys[0], which then stays.
            low = std::min(low, y);
            high = std::max(high, y);
        }
        ranges[k] = {low, high};
    });
    TAxisRange y = ranges[0];
    for (const TAxisRange& range : ranges) {
        y = {std::min(y.Min, range.Min), std::max(y.Max, range.Max)};
    }
    TSeriesBounds bounds{{xs.front(), xs.back()}, y};
    if (kind == TSeriesKind::Bar) {
        // Bars at 1, 2 and 4 span 0.5 to 4.5; a single bar has no gap and keeps a range of zero
        // width.
        const double halfGap = NarrowestGap(xs) / 2;
        bounds.X = {bounds.X.Min - halfGap, bounds.X.Max + halfGap};
        bounds.Y = {std::min(bounds.Y.Min, 0.0), std::max(bounds.Y.Max, 0.0)};
    }
    return bounds;
}

} // namespace zeltrovan::ui

#pragma once

#include "model/Series.h"
#include "ui/chart/ScaleMap.h"
#include "ui/chart/SeriesKind.h"

#include <optional>
#include <span>

namespace zeltrovan::ui {

struct TSeriesBounds {
    TAxisRange X;
    TAxisRange Y;
};

// The value ranges a series needs on its axes; nothing for an empty series. Bars add half the
// narrowest gap between them on both sides, so the outer bars are whole, and reach down (or
// up) to zero, where they stand. The values are scanned in stripes over threads (0: as many as
// the size makes worth it), with the same result whatever their number.
std::optional<TSeriesBounds> SeriesBounds(const TSeries& series, TSeriesKind kind, unsigned threads = 0);

// The smallest positive distance between neighbouring ascending values; 0 if there is none.
double NarrowestGap(std::span<const double> ascending);

} // namespace zeltrovan::ui

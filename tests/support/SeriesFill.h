#pragma once

#include "model/Series.h"

#include <initializer_list>
#include <utility>

namespace zeltrovan::testing {

// Adds (x, y) points in the series' own colour.
inline void Fill(TSeries& series, std::initializer_list<std::pair<double, double>> points) {
    for (const auto& [x, y] : points) {
        series.Add(x, y, series.SeriesColour());
    }
}

} // namespace zeltrovan::testing

#pragma once

#include "model/Series.h"

#include <initializer_list>
#include <utility>

namespace zeltrovan::testing {

// Adds (x, y) points in one colour.
inline void Fill(TSeries& series, TColour colour, std::initializer_list<std::pair<double, double>> points) {
    for (const auto& [x, y] : points) {
        series.Add(x, y, colour);
    }
}

// Adds (x, y) points in the series' own colour.
inline void Fill(TSeries& series, std::initializer_list<std::pair<double, double>> points) {
    Fill(series, series.SeriesColour(), points);
}

} // namespace zeltrovan::testing

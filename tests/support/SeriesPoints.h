#pragma once

#include "model/Series.h"

#include <vector>

namespace zeltrovan::testing {

// A point of a series with its colour, for comparing whole series.
struct TPoint {
    double X;
    double Y;
    TColour Colour;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

inline std::vector<TPoint> Points(const TSeries& series) {
    std::vector<TPoint> points;
    for (std::size_t i = 0; i < series.Count(); ++i) {
        points.push_back({series.X(i), series.Y(i), series.Colour(i)});
    }
    return points;
}

} // namespace zeltrovan::testing

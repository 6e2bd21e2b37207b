#pragma once

#include "model/Series.h"
#include "ui/chart/PixelCanvas.h"
#include "ui/chart/ScaleMap.h"

namespace zeltrovan::ui {

// Share of the narrowest spacing between bars that a bar covers.
inline constexpr double BarWidthShare = 0.7;

// Draws each point as a bar from zero to its value in the point's colour, outlined in black
// where it is three pixels wide or more, later bars over earlier ones. A bar is BarWidthShare
// of the narrowest spacing between points wide (of the clip's width with fewer than two
// distinct x), at least one pixel.
void RasteriseBarSeries(const TSeries& series, const TScaleMap& xMap, const TScaleMap& yMap,
                        TPixelCanvas& canvas);

} // namespace zeltrovan::ui

#pragma once

#include "model/Series.h"
#include "ui/chart/PixelCanvas.h"
#include "ui/chart/ScaleMap.h"

namespace zeltrovan::ui {

// Draws a line series into the canvas: first a one-pixel line through all points in the
// series colour (TPixelCanvas::DrawSegment from each point to the next), then a square marker
// reaching markerHalf pixels to each side of every point, in the point's own colour, later
// points over earlier ones. The pixels are exactly those that drawing every segment and then
// every marker one by one would give.
//
// The work is one pass over the points whose markers can reach the clip, plus a fixed amount a
// pixel column: the visible range is found by binary search on the ascending x, the points of
// one column are reduced to the first, the last, the lowest and the highest (which make the
// column's line) and to the last point of each row (which decide its marker colours), and
// colours are read only for those last points. Points must be in ascending x order.
//
// The columns are shared out in stripes over threads (0: as many as the number of visible
// points makes worth it), each drawing into lists of its own that are then drawn in order, so
// the pixels are the same whatever the number of threads.
void RasteriseLineSeries(const TSeries& series, const TScaleMap& xMap, const TScaleMap& yMap, int markerHalf,
                         TPixelCanvas& canvas, unsigned threads = 0);

} // namespace zeltrovan::ui

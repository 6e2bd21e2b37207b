#pragma once

#include "ui/chart/ScaleMap.h"
#include "ui/chart/TickEngine.h"

#include <QFont>
#include <QRect>
#include <vector>

namespace zeltrovan::ui {

// Marker reach on each side of a point, in logical pixels (a 5 × 5 square).
inline constexpr int MarkerHalf = 2;
// The axis ends lie this far inside the back wall, so markers on them are drawn whole.
inline constexpr int PlotInset = MarkerHalf + 1;

struct TAxisLayout {
    TAxisRange Range;
    TScaleMap Map; // logical widget pixels
    std::vector<TTick> Ticks;
};

// Where a chart of one size puts its parts, in logical pixels.
struct TChartLayout {
    QRect Frame;    // the back wall's outline
    QRect Interior; // inside the outline: where the series are drawn
    TAxisLayout Bottom;
    TAxisLayout Left;
};

// "Arial" at a pixel height, with installed sans-serif fallbacks.
QFont ChartFont(int pixelSize, bool bold);

} // namespace zeltrovan::ui

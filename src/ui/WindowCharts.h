#pragma once

#include "model/Series.h"
#include "ui/chart/Chart.h"

#include <QRect>

namespace zeltrovan::ui {

// Where Chart1 stands on the window.
inline constexpr QRect Chart1Geometry{8, 8, 753, 289};

// The window's charts as it sets them up: gradient, axes and the series each shows. The
// chart's tests and benchmark take Chart1 from here too, so that they look at the window's.
void SetUpChart1(TChart& chart, const TSeries& function);
void SetUpChart3(TChart& chart, const TSeries& derivative, const TSeries& offsetFree);
void SetUpChart2(TChart& chart, const TSeries& spectrum);

} // namespace zeltrovan::ui

/*
 * Gives each chart its gradient, axis titles and value formats, then attaches the series it shows.
 * The series are passed by address, so no points need to exist yet when the window is set up.
 */
#include "ui/WindowCharts.h"

#include "ui/WindowTexts.h"

namespace zeltrovan::ui {

namespace {

// The bottom axes keep the chart's default value format; the left axes label no step below
// 0.01.
constexpr double LeftIncrement = 0.01;

} // namespace

// The only one of the three that sets its own label separation on the left axis.
void SetUpChart1(TChart& chart, const TSeries& function) {
    chart.SetGradient(QColor(255, 255, 128), QColor(255, 128, 192));
    chart.SetBottomAxis({.Title = QString::fromUtf8(texts::Chart1BottomTitle)});
    chart.SetLeftAxis({.Title = QString::fromUtf8(texts::Chart1LeftTitle),
                       .ValueFormat = QStringLiteral("#######0.00###"),
                       .MinLabelIncrement = LeftIncrement,
                       .LabelSeparationPercent = 15});
    chart.AddSeries(&function, TSeriesKind::Line);
}

// Draws two lines against one pair of axes. Both parameters have the same type, so swapped
// arguments would compile and only change the order in which the series are added.
void SetUpChart3(TChart& chart, const TSeries& derivative, const TSeries& offsetFree) {
    chart.SetGradient(QColor(255, 128, 255), QColor(255, 255, 0));
    chart.SetBottomAxis({});
    chart.SetLeftAxis({.Title = QString::fromUtf8(texts::Chart3LeftTitle),
                       .ValueFormat = QStringLiteral("###0.00####"),
                       .MinLabelIncrement = LeftIncrement});
    chart.AddSeries(&derivative, TSeriesKind::Line);
    chart.AddSeries(&offsetFree, TSeriesKind::Line);
}

// Uses bars where the other two charts use lines, so each spectrum value stands by itself.
void SetUpChart2(TChart& chart, const TSeries& spectrum) {
    chart.SetGradient(QColor(128, 255, 128), QColor(255, 255, 0));
    chart.SetBottomAxis({.Title = QString::fromUtf8(texts::Chart2BottomTitle)});
    chart.SetLeftAxis({.Title = QString::fromUtf8(texts::Chart2LeftTitle),
                       .ValueFormat = QStringLiteral("###0.00###"),
                       .MinLabelIncrement = LeftIncrement});
    chart.AddSeries(&spectrum, TSeriesKind::Bar);
}

} // namespace zeltrovan::ui

/*
 * Checks the chart widget from outside, by the pixels it renders, the axis ranges it reports, its
 * zoom state and its Clicked signal. The fixture holds one chart over a sampled sine and counts
 * the clicks, while the helpers send it mouse events and turn values into pixels and back through
 * the chart's own ValueToPixel. Zooming and scrolling change that map, so a test that compares
 * before and after must take its values before the gesture. Marker and bar pixels are compared
 * with exact colours, gradient pixels with a small tolerance.
 */
#include "ui/chart/Chart.h"

#include "PaintCounter.h"
#include "support/SeriesFill.h"
#include "ui/WindowCharts.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <utility>

namespace zeltrovan::ui {
namespace {

using testing::TPaintCounter;

constexpr TColour Red{255, 0, 0};
constexpr TColour Blue{0, 0, 255};
constexpr TColour Green{0, 128, 0};
constexpr TColour Olive{200, 200, 0};
constexpr TColour Lime{0, 255, 0};

::testing::AssertionResult NearColour(QColor actual, QColor expected, int tolerance) {
    // Each channel is judged alone and the limit itself still passes. With a tolerance of 2, (253,
    // 194, 158) matches (255, 192, 160), but (255, 195, 160) does not.
    if (std::abs(actual.red() - expected.red()) <= tolerance &&
        std::abs(actual.green() - expected.green()) <= tolerance &&
        std::abs(actual.blue() - expected.blue()) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "colour (" << actual.red() << ',' << actual.green() << ',' << actual.blue() << ") instead of ("
           << expected.red() << ',' << expected.green() << ',' << expected.blue() << ')';
}

QColor Of(TColour colour) {
    return QColor(colour.Red, colour.Green, colour.Blue);
}

// ValueToPixel gives fractions, and ToPixel brings each coordinate to a whole pixel that can be
// looked up in the image from Render().
QPoint PixelOf(const TChart& chart, double x, double y) {
    const QPointF at = chart.ValueToPixel(x, y);
    return {ToPixel(at.x()), ToPixel(at.y())};
}

// The value under a widget pixel, from the map the chart reports.
double BottomValueAt(const TChart& chart, int pixel) {
    // Takes both ends of the axis through ValueToPixel and interpolates between them. If 0 to 100
    // lay on pixels 50 to 650, pixel 200 would give 150 / 600 * 100 = 25. The range must not be
    // empty, or the division has a zero divisor.
    const TAxisRange range = chart.BottomRange();
    const double first = chart.ValueToPixel(range.Min, 0).x();
    const double last = chart.ValueToPixel(range.Max, 0).x();
    return range.Min + (pixel - first) / (last - first) * (range.Max - range.Min);
}

// Pixels grow downwards while values grow upwards, so both differences are negative and the signs
// cancel. With 0 at pixel 250 and 10 at pixel 50, pixel 100 gives -150 / -200 * 10 = 7.5.
double LeftValueAt(const TChart& chart, int pixel) {
    const TAxisRange range = chart.LeftRange();
    const double first = chart.ValueToPixel(0, range.Min).y();
    const double last = chart.ValueToPixel(0, range.Max).y();
    return range.Min + (pixel - first) / (last - first) * (range.Max - range.Min);
}

// sendEvent delivers before it returns, so the chart has handled the event when the next line
// runs, and the event can live on the stack. The position may lie outside the widget.
void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Follows Qt's convention for the two button arguments: a move names no button but reports the
// held one, and a release names its button, which is no longer held. With from equal to to it is a
// plain click.
void Drag(QWidget& widget, Qt::MouseButton button, QPoint from, QPoint to) {
    SendMouse(widget, QEvent::MouseButtonPress, from, button, button);
    SendMouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button);
    SendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, button);
    SendMouse(widget, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

// Chart1 as the window sets it up, with a sine sampled at 101 points.
class FunctionChart : public ::testing::Test {
  protected:
    FunctionChart() {
        Chart.resize(Chart1Geometry.size());
        SetUpChart1(Chart, Series);
        // Fixed separators keep the labels, and so the compared pictures, independent of the
        // locale of the machine.
        Chart.SetNumberSeparators(QChar('.'), QChar(','));
        // The samples sit at whole x from 0 to 100, and the argument reaches 12.5, just short of
        // two full periods. Other tests rely on this spacing and formula to find a sample.
        for (int i = 0; i <= 100; ++i) {
            Series.Add(i, std::sin(i / 8.0), Red);
        }
        QObject::connect(&Chart, &TChart::Clicked, [this] { ++Clicks; });
    }

    // Declared before Chart and so destroyed after it, because the chart is set up to draw this
    // series.
    TSeries Series{Red};
    TChart Chart;
    int Clicks = 0;
};

TEST_F(FunctionChart, GradientRunsFromTheStartColourAtTheBottomToTheEndColourAtTheTop) {
    const QImage image = Chart.Render();
    // The pixel checks below depend on this size: column 752 and row 288 are the last ones of a
    // 753 by 289 picture.
    ASSERT_EQ(image.size(), QSize(753, 289));
    for (const int x : {0, 1, 376, 751, 752}) {
        // Row 0 has the end colour and row 288 the start colour. Their mean is (255, 191.5, 160),
        // which the check of the middle row 144 rounds to (255, 192, 160).
        EXPECT_TRUE(NearColour(image.pixelColor(x, 0), QColor(255, 128, 192), 2)) << x;
        EXPECT_TRUE(NearColour(image.pixelColor(x, 288), QColor(255, 255, 128), 2)) << x;
    }
    // An even blend: half way up, half way between.
    EXPECT_TRUE(NearColour(image.pixelColor(1, 144), QColor(255, 192, 160), 2));
}

TEST_F(FunctionChart, EveryPointHasAWholeMarkerInItsOwnColourOverTheLine) {
    Series.Clear();
    // The extremes of both axes among them: their markers must not be cut by the back wall.
    const struct {
        double X, Y;
        TColour Colour;
    } points[] = {{0, 0, Blue}, {10, 3, Green}, {20, 1, Red}, {30, 2, Olive}, {40, 0.5, Blue}};
    // No point has the series colour, so a Lime pixel comes from the line and not from a marker.
    TSeries series(Lime);
    for (const auto& point : points) {
        series.Add(point.X, point.Y, point.Colour);
    }
    TChart chart;
    chart.resize(753, 289);
    chart.AddSeries(&series, TSeriesKind::Line);
    const QImage image = chart.Render();
    for (const auto& point : points) {
        const QPoint centre = PixelOf(chart, point.X, point.Y);
        // Offsets from -2 to 2 cover a marker of 5 by 5 pixels. The diagonal offsets of 3 below
        // must already show something else, which limits its size at the corners.
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                ASSERT_EQ(image.pixelColor(centre + QPoint(dx, dy)), Of(point.Colour))
                    << point.X << " at offset " << dx << ',' << dy;
            }
        }
        for (const QPoint beyond : {QPoint(3, 3), QPoint(-3, -3), QPoint(3, -3), QPoint(-3, 3)}) {
            EXPECT_NE(image.pixelColor(centre + beyond), Of(point.Colour)) << point.X;
        }
    }
    // Half way between two points the line passes in the series colour.
    const QPoint from = PixelOf(chart, 20, 1), to = PixelOf(chart, 30, 2);
    const QPoint middle = (from + to) / 2;
    bool lineFound = false;
    // Rounding the two ends and halving their sum can miss the line by a row, so the rows above
    // and below count as well.
    for (int dy = -1; dy <= 1; ++dy) {
        lineFound = lineFound || image.pixelColor(middle + QPoint(0, dy)) == Of(Lime);
    }
    EXPECT_TRUE(lineFound);
}

TEST_F(FunctionChart, PictureFollowsSeriesAndSettingsWithoutBeingAsked) {
    const QImage before = Chart.Render();
    // The neighbouring samples at 50 and 51 are about -0.03 and 0.09, so a marker at 0.25 stands
    // clear of the curve. No other point is Blue.
    Series.Add(50.5, 0.25, Blue);
    const QImage withPoint = Chart.Render();
    EXPECT_EQ(withPoint.pixelColor(PixelOf(Chart, 50.5, 0.25)), Of(Blue));
    // The left labels have decimals: another separator redraws them.
    Chart.SetNumberSeparators(QChar(','), QChar(' '));
    EXPECT_NE(Chart.Render(), withPoint);
    EXPECT_NE(before, withPoint);
}

TEST_F(FunctionChart, DrawsAtThePaintersPixelRatio) {
    Series.Clear();
    testing::Fill(Series, Blue, {{10, 0.5}, {90, -0.5}});
    QImage image(QSize(753, 289) * 2, QImage::Format_RGB32);
    // The ratio must be set before the painter starts. The image has 1506 by 578 device pixels,
    // and the painter then works in logical coordinates of 753 by 289.
    image.setDevicePixelRatio(2);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        Chart.Draw(painter, QRect(0, 0, 753, 289));
    }
    EXPECT_TRUE(NearColour(image.pixelColor(700, 0), QColor(255, 128, 192), 2));
    EXPECT_TRUE(NearColour(image.pixelColor(700, 577), QColor(255, 255, 128), 2));
    // Markers twice the size, where the logical map puts them, to within the rounding.
    for (const auto& [x, y] : {std::pair{10.0, 0.5}, std::pair{90.0, -0.5}}) {
        // pixelColor counts device pixels, so the logical position is doubled. A marker of 5
        // logical pixels covers 10 here, about 5 to each side, so offsets of 3 leave room for
        // rounding, yet would miss a marker that was not scaled.
        const QPointF at = Chart.ValueToPixel(x, y) * 2;
        for (const QPoint offset :
             {QPoint(0, 0), QPoint(-3, -3), QPoint(3, 3), QPoint(-3, 3), QPoint(3, -3)}) {
            EXPECT_EQ(image.pixelColor(at.toPoint() + offset), Of(Blue))
                << x << " at " << offset.x() << ',' << offset.y();
        }
    }
}

TEST_F(FunctionChart, BarsAreDrawnFromZeroInRed) {
    TSeries bars(Red);
    for (int i = 0; i < 21; ++i) {
        bars.Add(0.8 + i * 0.02, 1 + (i % 5), Red);
    }
    TChart chart;
    chart.resize(400, 225);
    chart.AddSeries(&bars, TSeriesKind::Bar);
    // The smallest value is 1, so an axis fitted to the values alone would start above zero and
    // cut off the foot of every bar.
    EXPECT_LE(chart.LeftRange().Min, 0);
    const QImage image = chart.Render();
    for (int i = 0; i < 21; ++i) {
        const double x = bars.X(static_cast<std::size_t>(i));
        const double y = bars.Y(static_cast<std::size_t>(i));
        // Samples near the foot, in the middle and near the top show that the bar is filled from
        // zero up to its value.
        for (const double part : {0.1, 0.5, 0.9}) {
            EXPECT_EQ(image.pixelColor(PixelOf(chart, x, y * part)), Of(Red)) << i << " at " << part;
        }
        // Nothing of the bar above its value.
        EXPECT_NE(image.pixelColor(PixelOf(chart, x, y) - QPoint(0, 2)), Of(Red)) << i;
    }
}

// One left drag in widget pixels, with the zoom state before and after it. Name appears in the
// failure message to tell the cases apart.
struct TDragCase {
    const char* Name;
    bool ZoomedBefore;
    QPoint From;
    QPoint To;
    bool ZoomedAfter;
};

TEST_F(FunctionChart, LeftDragsZoomTowardsTheLowerRightAndUndoOtherwise) {
    // A drag counts only if it covers more than 16 pixels both ways: 100 to 117 and 50 to 67
    // zooms, while 16 in either direction does not. The same limit holds for undoing, so 300 to
    // 284 leaves the zoom as it was despite the 100 pixels upwards.
    const TDragCase cases[] = {
        {"lower right, 17 both ways", false, {100, 50}, {117, 67}, true},
        {"lower right, 16 across", false, {100, 50}, {116, 120}, false},
        {"lower right, 16 down", false, {100, 50}, {200, 66}, false},
        {"lower right while zoomed", true, {100, 50}, {300, 200}, true},
        {"upper left", true, {300, 200}, {200, 100}, false},
        {"upper right", true, {200, 200}, {300, 100}, false},
        {"lower left", true, {300, 100}, {200, 200}, false},
        {"upper left, 16 across", true, {300, 200}, {284, 100}, true},
        {"plain click", true, {300, 200}, {300, 200}, true},
    };
    for (const TDragCase& c : cases) {
        // Each case starts from the full view, whatever the one before it left behind.
        Chart.UndoZoom();
        if (c.ZoomedBefore) {
            Drag(Chart, Qt::LeftButton, {150, 40}, {600, 250});
            ASSERT_TRUE(Chart.IsZoomed()) << c.Name;
        }
        // The drag that sets up the zoom is a click as well, so the count restarts just before the
        // drag under test.
        Clicks = 0;
        Drag(Chart, Qt::LeftButton, c.From, c.To);
        EXPECT_EQ(Chart.IsZoomed(), c.ZoomedAfter) << c.Name;
        EXPECT_EQ(Clicks, 1) << c.Name;
    }
}

TEST_F(FunctionChart, ZoomShowsTheDraggedRectangleAndHoldsWhileTheSeriesChange) {
    const QPoint from(200, 60), to(400, 200);
    const TAxisRange bottom{BottomValueAt(Chart, from.x()), BottomValueAt(Chart, to.x())};
    // The lower edge of the rectangle has the larger pixel but the smaller value, so to gives the
    // minimum and from the maximum. Both are read before the drag, while the old map still holds.
    const TAxisRange left{LeftValueAt(Chart, to.y()), LeftValueAt(Chart, from.y())};
    Drag(Chart, Qt::LeftButton, from, to);
    ASSERT_TRUE(Chart.IsZoomed());
    EXPECT_NEAR(Chart.BottomRange().Min, bottom.Min, 1e-9);
    EXPECT_NEAR(Chart.BottomRange().Max, bottom.Max, 1e-9);
    EXPECT_NEAR(Chart.LeftRange().Min, left.Min, 1e-9);
    EXPECT_NEAR(Chart.LeftRange().Max, left.Max, 1e-9);

    // The picture is the zoomed one: a point inside the rectangle sits where the new map says.
    const double x = std::ceil(bottom.Min);
    // Samples sit at whole x, so rounding the left edge up gives the first sample inside the
    // rectangle, and the fixture's sine gives its height.
    const QImage zoomed = Chart.Render();
    EXPECT_EQ(zoomed.pixelColor(PixelOf(Chart, x, std::sin(x / 8.0))), Of(Red));

    // A point far outside both axes would stretch automatic ranges at once. The zoomed ranges must
    // ignore it until the reverse drag below undoes the zoom and brings it into view.
    Series.Add(1000, 50, Red);
    EXPECT_NEAR(Chart.BottomRange().Max, bottom.Max, 1e-9);
    EXPECT_NEAR(Chart.LeftRange().Max, left.Max, 1e-9);

    Drag(Chart, Qt::LeftButton, to, from);
    EXPECT_FALSE(Chart.IsZoomed());
    EXPECT_GE(Chart.BottomRange().Max, 1000);
    EXPECT_GE(Chart.LeftRange().Max, 50);
}

TEST_F(FunctionChart, ClickComesBeforeTheZoomAndSeesTheChartAsItWas) {
    const QImage before = Chart.Render();
    const TAxisRange bottomBefore = Chart.BottomRange();
    // Starts as true so that the check below also fails if the handler never runs.
    bool zoomedInHandler = true;
    QImage inHandler;
    // The handler refers to locals of this test, while Chart belongs to the fixture and outlives
    // them, so no click may follow after the test body ends.
    QObject::connect(&Chart, &TChart::Clicked, [&] {
        zoomedInHandler = Chart.IsZoomed();
        inHandler = Chart.Render();
        EXPECT_EQ(Chart.BottomRange(), bottomBefore);
    });
    Drag(Chart, Qt::LeftButton, {200, 60}, {400, 200});
    EXPECT_EQ(Clicks, 1);
    EXPECT_FALSE(zoomedInHandler);
    EXPECT_EQ(inHandler, before);
    EXPECT_TRUE(Chart.IsZoomed());
    EXPECT_NE(Chart.Render(), before);
}

TEST_F(FunctionChart, ReleaseOutsideTheChartIsNoClick) {
    // The chart is 753 by 289, so the first release is past the right and lower edges. The second
    // is past the left edge only, at a height inside the chart.
    Drag(Chart, Qt::LeftButton, {200, 60}, {800, 320});
    EXPECT_EQ(Clicks, 0);
    Drag(Chart, Qt::LeftButton, {200, 60}, {-5, 100});
    EXPECT_EQ(Clicks, 0);
}

TEST_F(FunctionChart, RightDragScrollsBothAxesWithTheMouseAndNeverClicks) {
    const TAxisRange bottom = Chart.BottomRange();
    const TAxisRange left = Chart.LeftRange();
    const QPoint from(300, 150), to(340, 130);
    const double xUnder = BottomValueAt(Chart, from.x());
    const double yUnder = LeftValueAt(Chart, from.y());

    // A right click without movement must not count as a scroll, or the ranges would freeze
    // without any visible change.
    Drag(Chart, Qt::RightButton, from, from);
    EXPECT_FALSE(Chart.IsZoomed());
    Drag(Chart, Qt::RightButton, from, to);
    EXPECT_EQ(Clicks, 0);
    // IsZoomed also covers a scrolled view: the ranges are held in the same way and no longer
    // follow the series.
    ASSERT_TRUE(Chart.IsZoomed());
    // What was under the mouse at the press is under it at the release.
    EXPECT_NEAR(BottomValueAt(Chart, to.x()), xUnder, 1e-9);
    EXPECT_NEAR(LeftValueAt(Chart, to.y()), yUnder, 1e-9);
    // Equal widths before and after show that the drag moves the ranges without scaling them.
    const double width = bottom.Max - bottom.Min, height = left.Max - left.Min;
    EXPECT_NEAR(Chart.BottomRange().Max - Chart.BottomRange().Min, width, 1e-9);
    EXPECT_NEAR(Chart.LeftRange().Max - Chart.LeftRange().Min, height, 1e-9);
    EXPECT_LT(Chart.BottomRange().Min, bottom.Min); // dragged right: earlier times come in
    EXPECT_LT(Chart.LeftRange().Min, left.Min);     // dragged up: lower values come in

    const TAxisRange scrolled = Chart.BottomRange();
    Series.Add(1000, 50, Red);
    // Compared exactly, since a held range must not be recalculated at all when the series grows.
    EXPECT_EQ(Chart.BottomRange(), scrolled);
    Chart.UndoZoom();
    EXPECT_FALSE(Chart.IsZoomed());
    EXPECT_GE(Chart.BottomRange().Max, 1000);
}

TEST_F(FunctionChart, RefreshIfChangedRepaintsOnlyAfterASeriesChanged) {
    TPaintCounter counter;
    Chart.installEventFilter(&counter);
    Chart.show();
    QApplication::processEvents();
    // Proves that the filter sees paint events; without it, the zero counts below would mean
    // nothing.
    ASSERT_GT(counter.Paints, 0);

    counter.Paints = 0;
    Chart.RefreshIfChanged();
    QApplication::processEvents();
    EXPECT_EQ(counter.Paints, 0);

    // Changing the series does not schedule a repaint by itself. The chart needs
    // RefreshIfChanged() and then a turn of the event loop before it is painted again.
    Series.Add(101, 0, Red);
    QApplication::processEvents();
    EXPECT_EQ(counter.Paints, 0);
    Chart.RefreshIfChanged();
    QApplication::processEvents();
    EXPECT_GT(counter.Paints, 0);
}

TEST(Chart, TakesNoFocus) {
    // Without focus on click, a gesture on a chart leaves the keyboard focus in the box the user
    // was editing.
    EXPECT_EQ(TChart().focusPolicy(), Qt::NoFocus);
}

} // namespace
} // namespace zeltrovan::ui

// The layout and the picture of a TChart; the widget's state and mouse handling are in Chart.cpp.

#include "ui/chart/BarRaster.h"
#include "ui/chart/Chart.h"
#include "ui/chart/ChartLayout.h"
#include "ui/chart/LineRaster.h"
#include "ui/chart/PixelCanvas.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zeltrovan::ui {

namespace {

// Layout reserves space with these distances and the painting methods place their parts with the
// same ones, all in logical pixels, so a change here moves both together.
constexpr int TopMargin = 10;
constexpr int RightMargin = 14;
constexpr int BottomMargin = 4;
constexpr int LeftMargin = 4;
constexpr int TickLength = 4;
constexpr int LabelGap = 2;
constexpr int TitleGap = 3;
constexpr int TitlePixels = 13;
constexpr int LabelPixels = 11;
const QColor GridColour(128, 128, 128);

// A logical rectangle's device pixels: those whose area lies mostly inside it.
TPixelRect DevicePixels(const QRect& logical, qreal ratio) {
    // QRect's right and bottom are inclusive, so one is added to scale the outer edge and taken
    // off again afterwards. At ratio 1.5, columns 10 to 19 become 15 to 29, and a rectangle
    // starting at 20 would start at 30, without gap or overlap.
    return {qRound(logical.left() * ratio), qRound(logical.top() * ratio),
            qRound((logical.right() + 1) * ratio) - 1, qRound((logical.bottom() + 1) * ratio) - 1};
}

// Where a tick stands on its axis, in logical pixels.
int TickPixel(const TAxisLayout& axis, const TTick& tick) {
    return ToPixel(axis.Map.Transform(tick.Value));
}

} // namespace

QFont ChartFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Helvetica"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    // A pixel size does not depend on the device's dots per inch, so text measured in Layout fits
    // when it is drawn into an image.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Works out the whole geometry afresh from the size, the axis settings and the data bounds and
// stores none of it, so painting, mouse handling and ValueToPixel agree as long as the size and
// that state are the same.
TChartLayout TChart::Layout(QSize size) const {
    const QFontMetrics labelMetrics(ChartFont(LabelPixels, false));
    const QFontMetrics titleMetrics(ChartFont(TitlePixels, true));
    const int labelHeight = labelMetrics.height();
    const int titleHeight = titleMetrics.height();
    const std::optional<TSeriesBounds> bounds = DataBounds();
    // A zoom or scroll range is taken as it is; otherwise the data's range is rounded to suit the
    // labels. Either one falls back to the default range when it is not usable.
    const auto rangeFor = [&](const TAxis& axis, double length, TAxisRange dataRange,
                              std::optional<TAxisRange> fixed, const TLabelExtent& extent) {
        TAxisRange range = fixed ? *fixed : NiceRange(dataRange, length, axis.Rules, extent);
        return Usable(range) ? range : TAxisRange{};
    };

    TChartLayout layout;
    const int frameTop = TopMargin;
    // With labels 14 and a title 16 pixels high, the band is 4 + 2 + 14 + 3 + 16 + 4 = 43 pixels,
    // so a widget 300 high has its frame's bottom at row 256.
    const int bottomBand = TickLength + LabelGap + labelHeight +
                           (FBottom.Settings.Title.isEmpty() ? 0 : TitleGap + titleHeight) + BottomMargin;
    const int frameBottom = size.height() - 1 - bottomBand;

    // The left axis first: its labels' width decides where the bottom axis starts.
    const double leftFirst = frameBottom - 1 - PlotInset;
    const double leftLast = frameTop + 1 + PlotInset;
    // The extent is the room a label takes along its axis: its height here, whatever the text, and
    // its width on the bottom axis.
    const TLabelExtent labelRows = [labelHeight](const std::string&) { return double(labelHeight); };
    TAxisLayout& left = layout.Left;
    left.Range = rangeFor(FLeft, leftFirst - leftLast, bounds ? bounds->Y : TAxisRange{},
                          FFixed ? std::optional(FFixed->Left) : std::nullopt, labelRows);
    left.Map = TScaleMap(left.Range, leftFirst, leftLast);
    // Ticks come from the final range, so a fixed range gets ticks in the same way as a computed
    // one.
    left.Ticks = ComputeTicks(left.Range, leftFirst - leftLast, FLeft.Rules, labelRows).Ticks;
    int widestLabel = 0;
    for (const TTick& tick : left.Ticks) {
        widestLabel =
            std::max(widestLabel, labelMetrics.horizontalAdvance(QString::fromStdString(tick.Label)));
    }

    const int frameLeft = LeftMargin + (FLeft.Settings.Title.isEmpty() ? 0 : titleHeight + TitleGap) +
                          widestLabel + LabelGap + TickLength;
    const int frameRight = size.width() - 1 - RightMargin;
    const double bottomFirst = frameLeft + 1 + PlotInset;
    const double bottomLast = frameRight - 1 - PlotInset;
    const TLabelExtent labelWidth = [&labelMetrics](const std::string& label) {
        return double(labelMetrics.horizontalAdvance(QString::fromStdString(label)));
    };
    TAxisLayout& bottom = layout.Bottom;
    bottom.Range = rangeFor(FBottom, bottomLast - bottomFirst, bounds ? bounds->X : TAxisRange{},
                            FFixed ? std::optional(FFixed->Bottom) : std::nullopt, labelWidth);
    bottom.Map = TScaleMap(bottom.Range, bottomFirst, bottomLast);
    bottom.Ticks = ComputeTicks(bottom.Range, bottomLast - bottomFirst, FBottom.Rules, labelWidth).Ticks;

    // Built from two corner points, which QRect treats as inclusive, so right() and bottom()
    // return exactly these pixels.
    layout.Frame = QRect(QPoint(frameLeft, frameTop), QPoint(frameRight, frameBottom));
    layout.Interior = layout.Frame.adjusted(1, 1, -1, -1);
    return layout;
}

QImage TChart::Paint(QSize size, qreal pixelRatio) const {
    QImage image(QSize(qRound(size.width() * pixelRatio), qRound(size.height() * pixelRatio)),
                 QImage::Format_RGB32);
    // Set before a painter is opened, so that the painter works in the logical pixels Layout uses.
    image.setDevicePixelRatio(pixelRatio);
    const TChartLayout layout = Layout(size);
    {
        // This scope closes the painter before PaintSeries writes to the image's memory directly;
        // the series therefore also lie over the grid, axes and titles.
        QPainter painter(&image);
        PaintBackground(painter, layout, size);
        PaintAxes(painter, layout, size);
        PaintTitles(painter, layout, size);
    }
    PaintSeries(image, layout, pixelRatio);
    return image;
}

void TChart::PaintBackground(QPainter& painter, const TChartLayout& layout, QSize size) const {
    // Runs from the bottom edge at position 0 to the top edge at position 1. The fill must cover
    // the whole image, since a new QImage starts with undefined pixels.
    QLinearGradient gradient(0, size.height(), 0, 0);
    gradient.setColorAt(0, FGradientBottom);
    gradient.setColorAt(1, FGradientTop);
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);

    const QRect& interior = layout.Interior;
    // A pen of width 0 is cosmetic: it stays one device pixel wide at any pixel ratio.
    painter.setPen(QPen(GridColour, 0, Qt::DotLine));
    for (const TTick& tick : layout.Bottom.Ticks) {
        const int x = TickPixel(layout.Bottom, tick);
        painter.drawLine(x, interior.top(), x, interior.bottom());
    }
    for (const TTick& tick : layout.Left.Ticks) {
        const int y = TickPixel(layout.Left, tick);
        painter.drawLine(interior.left(), y, interior.right(), y);
    }
}

void TChart::PaintAxes(QPainter& painter, const TChartLayout& layout, QSize size) const {
    const QRect& frame = layout.Frame;
    painter.setPen(QPen(Qt::black, 0));
    // drawRect puts its right and bottom lines one pixel beyond the rectangle's size, so the size
    // is reduced by one to land on the frame's own last column and row.
    painter.drawRect(QRect(frame.topLeft(), frame.size() - QSize(1, 1)));
    const QFont labelFont = ChartFont(LabelPixels, false);
    const QFontMetrics labelMetrics(labelFont);
    painter.setFont(labelFont);
    // A label that would be cut by the chart's edge is left out.
    const QRect whole(QPoint(0, 0), size);
    for (const TTick& tick : layout.Bottom.Ticks) {
        const int x = TickPixel(layout.Bottom, tick);
        painter.drawLine(x, frame.bottom() + 1, x, frame.bottom() + TickLength);
        const QString label = QString::fromStdString(tick.Label);
        const int width = labelMetrics.horizontalAdvance(label);
        // With the frame's bottom at row 256, the tick covers 257 to 260, the gap 261 and 262, and
        // the label starts at 263, hence the extra one.
        const QRect place(x - width / 2, frame.bottom() + TickLength + LabelGap + 1, width,
                          labelMetrics.height());
        if (whole.contains(place)) {
            painter.drawText(place, Qt::AlignCenter, label);
        }
    }
    for (const TTick& tick : layout.Left.Ticks) {
        const int y = TickPixel(layout.Left, tick);
        painter.drawLine(frame.left() - TickLength, y, frame.left() - 1, y);
        const QString label = QString::fromStdString(tick.Label);
        const int width = labelMetrics.horizontalAdvance(label);
        // Ends the label two pixels short of the tick, so labels of different widths line up on
        // their right edges.
        const QRect place(frame.left() - TickLength - LabelGap - width, y - labelMetrics.height() / 2, width,
                          labelMetrics.height());
        if (whole.contains(place)) {
            painter.drawText(place, Qt::AlignRight | Qt::AlignVCenter, label);
        }
    }
}

void TChart::PaintTitles(QPainter& painter, const TChartLayout& layout, QSize size) const {
    const QRect& frame = layout.Frame;
    const QFont titleFont = ChartFont(TitlePixels, true);
    const int titleHeight = QFontMetrics(titleFont).height();
    painter.setFont(titleFont);
    if (!FBottom.Settings.Title.isEmpty()) {
        painter.drawText(
            QRect(frame.left(), size.height() - BottomMargin - titleHeight, frame.width(), titleHeight),
            Qt::AlignCenter, FBottom.Settings.Title);
    }
    if (!FLeft.Settings.Title.isEmpty()) {
        // After the move and the quarter turn, x runs up the widget and y to the right, so the
        // rectangle is centred on the frame's height and starts at the left margin. The transform
        // is not restored, so anything drawn later with this painter would be turned too.
        painter.translate(LeftMargin, frame.center().y());
        painter.rotate(-90);
        painter.drawText(QRect(-frame.height() / 2, 0, frame.height(), titleHeight), Qt::AlignCenter,
                         FLeft.Settings.Title);
    }
}

void TChart::PaintSeries(QImage& image, const TChartLayout& layout, qreal pixelRatio) const {
    // The series go straight into the pixels, in device pixels, clipped to the back wall.
    const TPixelRect clip = DevicePixels(layout.Interior, pixelRatio);
    // The canvas writes to raw memory, so a clip that is empty or reaches outside the image, as in
    // a very small widget, draws no series.
    if (clip.Empty() || clip.Right >= image.width() || clip.Bottom >= image.height() || clip.Left < 0 ||
        clip.Top < 0) {
        return;
    }
    const int inset = qRound(PlotInset * pixelRatio);
    const int markerHalf = qRound(MarkerHalf * pixelRatio);
    // These maps repeat Layout's inset in device pixels, which keeps the points in line with the
    // ticks: at ratio 2 the inset is 6 pixels and a marker reaches 4 to each side.
    const TScaleMap xMap(layout.Bottom.Range, clip.Left + inset, clip.Right - inset);
    const TScaleMap yMap(layout.Left.Range, clip.Bottom - inset, clip.Top + inset);
    // The row step is passed in 32-bit words, one per RGB32 pixel, and comes from bytesPerLine
    // because a row's length in memory is the image's to decide.
    TPixelCanvas canvas(reinterpret_cast<std::uint32_t*>(image.bits()), image.bytesPerLine() / 4, clip);
    for (const TSeriesEntry& entry : FSeries) {
        if (entry.Kind == TSeriesKind::Line) {
            RasteriseLineSeries(*entry.Series, xMap, yMap, markerHalf, canvas);
        } else {
            RasteriseBarSeries(*entry.Series, xMap, yMap, canvas);
        }
    }
}

} // namespace zeltrovan::ui

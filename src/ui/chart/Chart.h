#pragma once

#include "model/Series.h"
#include "ui/chart/ScaleMap.h"
#include "ui/chart/SeriesBounds.h"
#include "ui/chart/SeriesKind.h"
#include "ui/chart/TickEngine.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

namespace zeltrovan::ui {

struct TChartLayout;

struct TAxisSettings {
    QString Title = {};              // empty: no title
    QString ValueFormat = {};        // "#######0.00###", "###0.00###", ...; empty: DefaultValueFormat
    double MinLabelIncrement = 0;    // left axes: 0.01
    int LabelSeparationPercent = 10; // Chart1's left axis: 15
};

// A chart panel painted with QPainter: a vertical gradient over the whole widget, the back
// wall's frame, left and bottom axes with ticks, labels and titles, and the series drawn over
// them in the order added. The picture is kept in a cached image, rebuilt only when a series'
// revision, the zoom or scroll, a setting or the size changes.
//
// Mouse: a left drag of more than 16 pixels both across and down, towards the lower right,
// zooms into the dragged rectangle; one of more than 16 pixels both ways in any other
// direction undoes the zoom; a right drag scrolls both axes with the mouse. A zoom or scroll
// fixes both axis ranges, also while the series change, until undone.
class TChart : public QWidget {
    Q_OBJECT
  public:
    explicit TChart(QWidget* parent = nullptr); // NoFocus

    // Not owned, must outlive the chart; drawn in the order added.
    void AddSeries(const zeltrovan::TSeries* series, TSeriesKind kind);
    void SetGradient(QColor bottomStart, QColor topEnd);
    // Throw std::invalid_argument for a value format other than '0', '#', ',' and one '.'.
    void SetBottomAxis(const TAxisSettings& axis);
    void SetLeftAxis(const TAxisSettings& axis);
    // Regional separators for the labels; changes repaint.
    void SetNumberSeparators(QChar decimal, QChar thousands);
    // Schedules a repaint when a series' Revision() moved since the last paint on screen.
    void RefreshIfChanged();
    // The one drawing path (screen, file, clipboard): the chart at area's size, at area's
    // top left, at the painter's device pixel ratio. No rubber band. The screen keeps a cached
    // picture of its own, so drawing for a file or the clipboard does not evict it.
    void Draw(QPainter& painter, const QRect& area) const;
    // The chart drawn into a new image of the widget's own size (Draw).
    QImage Render() const;
    bool IsZoomed() const; // zoom or scroll in force
    void UndoZoom();

    // Where a value lies on the widget now, in widget pixels, and the axis ranges in force:
    // for callers that check or continue the picture.
    QPointF ValueToPixel(double x, double y) const;
    TAxisRange BottomRange() const;
    TAxisRange LeftRange() const;

  signals:
    // Left press and release inside this chart. At the end of a left zoom drag it is emitted
    // (synchronously) BEFORE the zoom or its undoing is applied, so a handler that renders the
    // chart sees it as it was before the drag, and the zoom applies after the handler returns.
    void Clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    struct TSeriesEntry {
        const TSeries* Series;
        TSeriesKind Kind;
        // Bounds as of CachedRevision: a scan of millions of points is done once a change.
        mutable std::optional<std::uint64_t> CachedRevision;
        mutable std::optional<TSeriesBounds> CachedBounds;
    };
    struct TFixedRanges {
        TAxisRange Bottom;
        TAxisRange Left;
    };
    struct TAxis {
        TAxisSettings Settings;
        TTickRules Rules;
    };
    struct TCacheKey {
        QSize Size;
        qreal PixelRatio = 0;
        std::uint64_t LookSerial = 0;
        std::vector<std::uint64_t> Revisions;
        friend bool operator==(const TCacheKey&, const TCacheKey&) = default;
    };
    // A picture as last drawn, rebuilt when its key changes.
    struct TPictureCache {
        QImage Picture;
        TCacheKey Key;
    };
    enum class TDrag { None, Zoom, Scroll };

    static void ApplyAxis(TAxis& axis, const TAxisSettings& settings);
    std::vector<std::uint64_t> Revisions() const;
    std::optional<TSeriesBounds> DataBounds() const;
    TChartLayout Layout(QSize size) const;
    void DrawCached(QPainter& painter, const QRect& area, TPictureCache& cache) const;
    QImage Paint(QSize size, qreal pixelRatio) const;
    void PaintBackground(QPainter& painter, const TChartLayout& layout, QSize size) const; // gradient, grid
    void PaintAxes(QPainter& painter, const TChartLayout& layout, QSize size) const; // wall, ticks, labels
    void PaintTitles(QPainter& painter, const TChartLayout& layout, QSize size) const;
    void PaintSeries(QImage& image, const TChartLayout& layout, qreal pixelRatio) const;
    void SetFixedRanges(std::optional<TFixedRanges> ranges);
    void ChangedLook();

    std::vector<TSeriesEntry> FSeries;
    QColor FGradientBottom = Qt::white;
    QColor FGradientTop = Qt::white;
    TAxis FBottom;
    TAxis FLeft;
    std::optional<TFixedRanges> FFixed;

    std::uint64_t FLookSerial = 0;
    TPictureCache FScreenCache;        // paintEvent's
    mutable TPictureCache FOtherCache; // every other device's
    std::vector<std::uint64_t> FScreenRevisions;

    TDrag FDrag = TDrag::None;
    QPoint FDragStart;
    QPoint FDragEnd;
    // A right drag shifts the ranges it started from by its distance, value per pixel as then.
    TFixedRanges FScrollStartRanges;
    double FScrollBottomPerPixel = 0;
    double FScrollLeftPerPixel = 0;
};

} // namespace zeltrovan::ui

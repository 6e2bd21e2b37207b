/*
 * Holds the chart widget's state and turns mouse drags into axis ranges, while the picture itself
 * comes from Layout and Paint. Setters, zooms and scrolls end in ChangedLook, whose serial joins
 * the size, pixel ratio and series revisions in the key that decides whether DrawCached may reuse
 * a picture. The screen and other devices go through the same path with separate caches. A press
 * stores where a drag starts, moves update the rubber band or the ranges, and the release chooses
 * between zooming in, undoing the zoom and leaving the ranges alone.
 */
#include "ui/chart/Chart.h"

#include "ui/chart/ChartLayout.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>
#include <cstdlib>

namespace zeltrovan::ui {

namespace {

// A left drag must go further than this both across and down (or up) to zoom or unzoom.
constexpr int ZoomDragPixels = 16;

TAxisRange Shifted(TAxisRange range, double by) {
    return {range.Min + by, range.Max + by};
}

TAxisRange Union(TAxisRange a, TAxisRange b) {
    return {std::min(a.Min, b.Min), std::max(a.Max, b.Max)};
}

} // namespace

TChart::TChart(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Every paint covers the whole widget with the gradient.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Default settings still have to go through ApplyAxis, so that the tick rules hold a parsed
    // format before the first layout.
    ApplyAxis(FBottom, {});
    ApplyAxis(FLeft, {});
}

void TChart::AddSeries(const TSeries* series, TSeriesKind kind) {
    FSeries.push_back({series, kind, std::nullopt, std::nullopt});
    ChangedLook();
}

void TChart::SetGradient(QColor bottomStart, QColor topEnd) {
    FGradientBottom = bottomStart;
    FGradientTop = topEnd;
    ChangedLook();
}

void TChart::ApplyAxis(TAxis& axis, const TAxisSettings& settings) {
    const QString pattern =
        settings.ValueFormat.isEmpty() ? QString::fromLatin1(DefaultValueFormat) : settings.ValueFormat;
    // Parsed before anything else is stored: if the pattern is rejected with an exception, the
    // axis keeps its previous rules and settings.
    axis.Rules.Format = TValueFormat(pattern.toStdString());
    axis.Rules.MinIncrement = settings.MinLabelIncrement;
    axis.Rules.SeparationPercent = settings.LabelSeparationPercent;
    axis.Settings = settings;
}

void TChart::SetBottomAxis(const TAxisSettings& axis) {
    ApplyAxis(FBottom, axis);
    ChangedLook();
}

void TChart::SetLeftAxis(const TAxisSettings& axis) {
    ApplyAxis(FLeft, axis);
    ChangedLook();
}

void TChart::SetNumberSeparators(QChar decimal, QChar thousands) {
    for (TAxis* axis : {&FBottom, &FLeft}) {
        axis->Rules.DecimalSeparator = decimal.unicode();
        axis->Rules.ThousandsSeparator = thousands.unicode();
    }
    ChangedLook();
}

// The serial is part of both caches' keys, so raising it makes the screen's picture and the other
// devices' picture stale at once, while update() schedules the screen alone.
void TChart::ChangedLook() {
    ++FLookSerial;
    update();
}

std::vector<std::uint64_t> TChart::Revisions() const {
    std::vector<std::uint64_t> revisions;
    revisions.reserve(FSeries.size());
    for (const TSeriesEntry& entry : FSeries) {
        revisions.push_back(entry.Series->Revision());
    }
    return revisions;
}

void TChart::RefreshIfChanged() {
    if (Revisions() != FScreenRevisions) {
        update();
    }
}

std::optional<TSeriesBounds> TChart::DataBounds() const {
    std::optional<TSeriesBounds> all;
    for (const TSeriesEntry& entry : FSeries) {
        // CachedRevision starts empty and so differs from any revision, which forces the first
        // scan. A series without bounds is remembered as such too and is not scanned again until
        // its revision moves.
        if (entry.CachedRevision != entry.Series->Revision()) {
            entry.CachedBounds = SeriesBounds(*entry.Series, entry.Kind);
            entry.CachedRevision = entry.Series->Revision();
        }
        if (!entry.CachedBounds) {
            continue;
        }
        all = all ? TSeriesBounds{Union(all->X, entry.CachedBounds->X), Union(all->Y, entry.CachedBounds->Y)}
                  : entry.CachedBounds;
    }
    return all;
}

void TChart::DrawCached(QPainter& painter, const QRect& area, TPictureCache& cache) const {
    if (area.isEmpty()) {
        return;
    }
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    // Revisions are read before painting and stored with the picture, so a later change to any
    // series gives a different key and a rebuild.
    TCacheKey key{area.size(), ratio, FLookSerial, Revisions()};
    if (cache.Picture.isNull() || key != cache.Key) {
        cache.Picture = Paint(area.size(), ratio);
        cache.Key = std::move(key);
    }
    painter.drawImage(area.topLeft(), cache.Picture);
}

void TChart::Draw(QPainter& painter, const QRect& area) const {
    DrawCached(painter, area, FOtherCache);
}

QImage TChart::Render() const {
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    Draw(painter, image.rect());
    return image;
}

bool TChart::IsZoomed() const {
    return FFixed.has_value();
}

void TChart::UndoZoom() {
    SetFixedRanges(std::nullopt);
}

void TChart::SetFixedRanges(std::optional<TFixedRanges> ranges) {
    FFixed = ranges;
    ChangedLook();
}

QPointF TChart::ValueToPixel(double x, double y) const {
    const TChartLayout layout = Layout(size());
    return {layout.Bottom.Map.Transform(x), layout.Left.Map.Transform(y)};
}

TAxisRange TChart::BottomRange() const {
    return Layout(size()).Bottom.Range;
}

TAxisRange TChart::LeftRange() const {
    return Layout(size()).Left.Range;
}

void TChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawCached(painter, rect(), FScreenCache);
    // Taken from the key of the picture just shown, not read afresh, so RefreshIfChanged compares
    // against what is on screen. The rubber band below is drawn over the cached picture, so
    // dragging it does not rebuild the chart.
    FScreenRevisions = FScreenCache.Key.Revisions;
    if (FDrag == TDrag::Zoom) {
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(FDragStart, FDragEnd).normalized());
    }
}

void TChart::mousePressEvent(QMouseEvent* event) {
    // A second button pressed during a drag is ignored, so it cannot move the start point or
    // change the kind of drag.
    if (FDrag != TDrag::None) {
        return;
    }
    FDragStart = FDragEnd = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        FDrag = TDrag::Zoom;
    } else if (event->button() == Qt::RightButton) {
        FDrag = TDrag::Scroll;
        const TChartLayout layout = Layout(size());
        // Each move is computed from these starting ranges and not from the previous move, so
        // rounding does not build up. With 0.5 values per pixel, 20 pixels to the right turn a
        // bottom range of 0 to 100 into -10 to 90.
        FScrollStartRanges = {layout.Bottom.Range, layout.Left.Range};
        FScrollBottomPerPixel = layout.Bottom.Map.ValuesPerPixel();
        FScrollLeftPerPixel = layout.Left.Map.ValuesPerPixel();
    }
}

void TChart::mouseMoveEvent(QMouseEvent* event) {
    if (FDrag == TDrag::None) {
        return;
    }
    FDragEnd = event->position().toPoint();
    if (FDrag == TDrag::Zoom) {
        update();
        return;
    }
    const QPoint moved = FDragEnd - FDragStart;
    // A right press without movement must not fix the ranges. Once they are fixed, a return to the
    // start point is still applied, or the last offset would remain.
    if (moved.isNull() && !FFixed) {
        return;
    }
    // The picture follows the mouse: the ranges move against it.
    SetFixedRanges(TFixedRanges{Shifted(FScrollStartRanges.Bottom, -moved.x() * FScrollBottomPerPixel),
                                Shifted(FScrollStartRanges.Left, -moved.y() * FScrollLeftPerPixel)});
}

void TChart::mouseReleaseEvent(QMouseEvent* event) {
    if (FDrag == TDrag::Scroll && event->button() == Qt::RightButton) {
        FDrag = TDrag::None;
        return;
    }
    if (FDrag != TDrag::Zoom || event->button() != Qt::LeftButton) {
        return;
    }
    FDrag = TDrag::None;
    FDragEnd = event->position().toPoint();
    update();

    const QPoint moved = FDragEnd - FDragStart;
    // The comparison is strict: 16 pixels do not count, 17 do, and both directions must pass.
    const bool farEnough = std::abs(moved.x()) > ZoomDragPixels && std::abs(moved.y()) > ZoomDragPixels;
    const bool zoomIn = farEnough && moved.x() > 0 && moved.y() > 0;
    std::optional<TFixedRanges> zoomed;
    if (zoomIn) {
        // Taken from the picture the user dragged over, before a click handler may run.
        const TChartLayout layout = Layout(size());
        // Rows grow downwards, so the left axis takes its minimum from the drag's end: a drag from
        // row 50 to row 150 reads the minimum at 150 and the maximum at 50.
        const TFixedRanges ranges{
            {layout.Bottom.Map.Invert(FDragStart.x()), layout.Bottom.Map.Invert(FDragEnd.x())},
            {layout.Left.Map.Invert(FDragEnd.y()), layout.Left.Map.Invert(FDragStart.y())}};
        if (Usable(ranges.Bottom) && Usable(ranges.Left)) {
            zoomed = ranges;
        }
    }

    if (rect().contains(FDragEnd)) {
        // A click handler may delete the chart. The guarded pointer then turns null, and no member
        // may be touched after that.
        const QPointer<TChart> alive(this);
        emit Clicked();
        if (!alive) {
            return;
        }
    }
    if (zoomed) {
        // A drag to the lower right whose ranges are not usable matches neither branch, so the
        // zoom in force stays as it was.
        SetFixedRanges(zoomed);
    } else if (farEnough && !zoomIn) {
        UndoZoom();
    }
}

} // namespace zeltrovan::ui

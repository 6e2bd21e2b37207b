#include "ui/chart/LineRaster.h"

#include "ui/chart/Stripes.h"
#include "ui/chart/VectorState.h"

#include <algorithm>
#include <span>
#include <vector>

namespace zeltrovan::ui {

namespace {

struct TMarkerRun {
    int Column;
    int Top;
    int Bottom;
    std::uint32_t Pixel;
};

// The marker pixels of one column's points, as vertical runs of one colour. lastAtRow holds,
// for each row from rowBase on, one more than the index of the last point on that row (0: no
// point); a pixel takes the colour of the latest point within markerHalf rows.
void CollectMarkerRuns(const TSeries& series, const std::vector<std::size_t>& lastAtRow, int rowBase,
                       int column, int top, int bottom, int markerHalf, std::vector<TMarkerRun>& runs) {
    std::size_t colouredWinner = 0;
    std::uint32_t winnerPixel = 0;
    bool inRun = false;
    for (int y = top; y <= bottom; ++y) {
        std::size_t winner = 0;
        for (int r = y - markerHalf; r <= y + markerHalf; ++r) {
            winner = std::max(winner, lastAtRow[static_cast<std::size_t>(r - rowBase)]);
        }
        if (winner == 0) {
            inRun = false;
            continue;
        }
        if (winner != colouredWinner) {
            colouredWinner = winner;
            winnerPixel = ToPixelWord(series.Colour(winner - 1));
        }
        if (inRun && runs.back().Pixel == winnerPixel) {
            runs.back().Bottom = y;
        } else {
            runs.push_back({column, y, y, winnerPixel});
            inRun = true;
        }
    }
}

// Sets lastAtRow[row - rowLow] to one more than the index of the last point of [begin, end)
// on each row, rows clamped to [rowLow, rowHigh]: the same rows as clamping ToPixel's, since
// rounding is monotonic. The one loop over every point.
void MarkRows(std::span<const double> ys, std::size_t begin, std::size_t end, const TScaleMap& yMap,
              int rowLow, int rowHigh, std::vector<std::size_t>& lastAtRow) {
    const double first = rowLow;
    const double last = rowHigh;
    std::size_t* const rows = lastAtRow.data();
    for (std::size_t i = begin; i < end; ++i) {
        double coordinate = yMap.Transform(ys[i]);
        coordinate = first < coordinate ? coordinate : first; // not-a-number too
        coordinate = coordinate < last ? coordinate : last;
        rows[RoundToPixel(coordinate) - rowLow] = i + 1;
    }
}

// Lines are all in the series colour, so the order in which they are drawn does not matter;
// markers are drawn after every line, in column order.
struct TLineOp {
    int X0, Y0, X1, Y1;
    bool Column; // a vertical span of one column (X0, Y0..Y1) rather than a segment
};

// What one stripe of whole columns draws.
struct TStripe {
    std::vector<TLineOp> Lines;
    std::vector<TMarkerRun> Runs;
};

class TLineRasteriser {
  public:
    TLineRasteriser(const TSeries& series, const TScaleMap& xMap, const TScaleMap& yMap, int markerHalf,
                    const TPixelRect& clip)
        : FSeries(series), FXs(series.XValues()), FYs(series.YValues()), FXMap(xMap), FYMap(yMap),
          FMarkerHalf(markerHalf), FClip(clip), FRowLow(clip.Top - markerHalf - 1),
          FRowHigh(clip.Bottom + markerHalf + 1) {}

    int ColumnOf(std::size_t i) const { return ToPixel(FXMap.Transform(FXs[i])); }
    int RowOf(std::size_t i) const { return ToPixel(FYMap.Transform(FYs[i])); }
    TLineOp Segment(std::size_t from, std::size_t to) const {
        return {ColumnOf(from), RowOf(from), ColumnOf(to), RowOf(to), false};
    }

    // The first point from from on whose column is column or later. Columns never decrease
    // along the points: the map and the rounding are monotonic.
    std::size_t FirstAtColumn(std::size_t from, int column) const {
        std::size_t low = from;
        std::size_t high = FXs.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (ColumnOf(middle) < column) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low;
    }

    // The columns of the points [begin, end), which start a column and end one; first is the
    // first visible point, whose column has no segment from the point before it here.
    void DrawColumns(std::size_t first, std::size_t begin, std::size_t end, TStripe& stripe) const {
        ClearUpperVectorState();
        // Rows are clamped into [FRowLow, FRowHigh]; the two outermost rows stand for
        // everything beyond and are too far out for a marker to reach the clip, while clamping
        // keeps a column's line span the same within the clip.
        std::vector<std::size_t> lastAtRow(static_cast<std::size_t>(FRowHigh - FRowLow + 1), 0);
        for (std::size_t groupBegin = begin; groupBegin < end;) {
            const int column = ColumnOf(groupBegin);
            const std::size_t groupEnd = FirstAtColumn(groupBegin + 1, column + 1);
            if (groupBegin != first) {
                stripe.Lines.push_back(Segment(groupBegin - 1, groupBegin));
            }
            MarkRows(FYs, groupBegin, groupEnd, FYMap, FRowLow, FRowHigh, lastAtRow);
            // The lowest and highest rows come from the row table, not from a running minimum
            // and maximum, which would chain every point to the one before.
            const auto occupied = [](std::size_t last) { return last != 0; };
            const int low =
                FRowLow + static_cast<int>(std::find_if(lastAtRow.begin(), lastAtRow.end(), occupied) -
                                           lastAtRow.begin());
            const int high =
                FRowHigh - static_cast<int>(std::find_if(lastAtRow.rbegin(), lastAtRow.rend(), occupied) -
                                            lastAtRow.rbegin());
            // The segments between the points of one column are vertical and chain into one span.
            if (groupEnd - groupBegin >= 2) {
                stripe.Lines.push_back({column, low, column, high, true});
            }
            CollectMarkerRuns(FSeries, lastAtRow, FRowLow, column, std::max(low - FMarkerHalf, FClip.Top),
                              std::min(high + FMarkerHalf, FClip.Bottom), FMarkerHalf, stripe.Runs);
            std::fill(lastAtRow.begin() + (low - FRowLow), lastAtRow.begin() + (high - FRowLow) + 1, 0);
            groupBegin = groupEnd;
        }
    }

  private:
    const TSeries& FSeries;
    std::span<const double> FXs;
    std::span<const double> FYs;
    const TScaleMap& FXMap;
    const TScaleMap& FYMap;
    int FMarkerHalf;
    TPixelRect FClip;
    int FRowLow;
    int FRowHigh;
};

void Draw(const TLineOp& line, std::uint32_t pixel, TPixelCanvas& canvas) {
    if (line.Column) {
        canvas.FillRect(line.X0, line.Y0, line.X1, line.Y1, pixel);
    } else {
        canvas.DrawSegment(line.X0, line.Y0, line.X1, line.Y1, pixel);
    }
}

} // namespace

void RasteriseLineSeries(const TSeries& series, const TScaleMap& xMap, const TScaleMap& yMap, int markerHalf,
                         TPixelCanvas& canvas, unsigned threads) {
    const std::size_t count = series.Count();
    const TPixelRect clip = canvas.Clip();
    if (count == 0 || clip.Empty()) {
        return;
    }
    ClearUpperVectorState();
    const TLineRasteriser raster(series, xMap, yMap, markerHalf, clip);
    const std::uint32_t linePixel = ToPixelWord(series.SeriesColour());

    // Points outside these columns can reach the clip only through their segments.
    const std::size_t begin = raster.FirstAtColumn(0, clip.Left - markerHalf);
    const std::size_t end = raster.FirstAtColumn(begin, clip.Right + markerHalf + 1);
    if (begin > 0 && begin < count) {
        Draw(raster.Segment(begin - 1, begin), linePixel, canvas);
    }
    if (begin == end) {
        return;
    }

    // Stripes of whole columns with about as many points each; a column with more points than
    // a stripe's share makes the stripes after it empty.
    const unsigned stripes = threads != 0 ? threads : StripeThreads(end - begin);
    std::vector<std::size_t> bounds(stripes + 1, end);
    bounds[0] = begin;
    for (unsigned k = 1; k < stripes; ++k) {
        const std::size_t share = begin + (end - begin) * k / stripes;
        bounds[k] = std::max(bounds[k - 1], raster.FirstAtColumn(bounds[k - 1], raster.ColumnOf(share)));
    }
    std::vector<TStripe> drawn(stripes);
    RunStripes(stripes, [&](unsigned k) { raster.DrawColumns(begin, bounds[k], bounds[k + 1], drawn[k]); });

    for (const TStripe& stripe : drawn) {
        for (const TLineOp& line : stripe.Lines) {
            Draw(line, linePixel, canvas);
        }
    }
    if (end < count) {
        Draw(raster.Segment(end - 1, end), linePixel, canvas);
    }
    // Markers go over the whole line; a later column's over an earlier one's, as the later
    // points come after.
    for (const TStripe& stripe : drawn) {
        for (const TMarkerRun& run : stripe.Runs) {
            canvas.FillRect(run.Column - markerHalf, run.Top, run.Column + markerHalf, run.Bottom, run.Pixel);
        }
    }
}

} // namespace zeltrovan::ui

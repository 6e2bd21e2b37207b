#include "ui/chart/LineRaster.h"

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

} // namespace

void RasteriseLineSeries(const TSeries& series, const TScaleMap& xMap, const TScaleMap& yMap, int markerHalf,
                         TPixelCanvas& canvas) {
    const auto xs = series.XValues();
    const auto ys = series.YValues();
    const std::size_t count = xs.size();
    const TPixelRect clip = canvas.Clip();
    if (count == 0 || clip.Empty()) {
        return;
    }
    ClearUpperVectorState();

    const auto columnOf = [&](std::size_t i) { return ToPixel(xMap.Transform(xs[i])); };
    const auto rowOf = [&](std::size_t i) { return ToPixel(yMap.Transform(ys[i])); };
    // Columns never decrease along the points: the map and the rounding are monotonic.
    const auto firstAtColumn = [&](std::size_t from, int column) {
        std::size_t low = from;
        std::size_t high = count;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (columnOf(middle) < column) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low;
    };
    const std::uint32_t linePixel = ToPixelWord(series.SeriesColour());
    const auto segment = [&](std::size_t from, std::size_t to) {
        canvas.DrawSegment(columnOf(from), rowOf(from), columnOf(to), rowOf(to), linePixel);
    };

    // Points outside these columns can reach the clip only through their segments.
    const std::size_t begin = firstAtColumn(0, clip.Left - markerHalf);
    const std::size_t end = firstAtColumn(begin, clip.Right + markerHalf + 1);
    if (begin == end) {
        if (begin > 0 && begin < count) {
            segment(begin - 1, begin);
        }
        return;
    }
    if (begin > 0) {
        segment(begin - 1, begin);
    }

    // Rows are clamped into [rowLow, rowHigh]; the two outermost rows stand for everything
    // beyond and are too far out for a marker to reach the clip, while clamping keeps a
    // column's line span the same within the clip.
    const int rowLow = clip.Top - markerHalf - 1;
    const int rowHigh = clip.Bottom + markerHalf + 1;
    std::vector<std::size_t> lastAtRow(static_cast<std::size_t>(rowHigh - rowLow + 1), 0);
    std::vector<TMarkerRun> runs;
    std::size_t previousLast = 0;
    for (std::size_t groupBegin = begin; groupBegin < end;) {
        const int column = columnOf(groupBegin);
        const std::size_t groupEnd = firstAtColumn(groupBegin + 1, column + 1);
        if (groupBegin != begin) {
            segment(previousLast, groupBegin);
        }
        MarkRows(ys, groupBegin, groupEnd, yMap, rowLow, rowHigh, lastAtRow);
        // The lowest and highest rows come from the row table, not from a running minimum and
        // maximum, which would chain every point to the one before.
        const auto occupied = [](std::size_t last) { return last != 0; };
        const int low = rowLow + static_cast<int>(std::find_if(lastAtRow.begin(), lastAtRow.end(), occupied) -
                                                  lastAtRow.begin());
        const int high =
            rowHigh - static_cast<int>(std::find_if(lastAtRow.rbegin(), lastAtRow.rend(), occupied) -
                                       lastAtRow.rbegin());
        // The segments between the points of one column are vertical and chain into one span.
        if (groupEnd - groupBegin >= 2) {
            canvas.FillRect(column, low, column, high, linePixel);
        }
        CollectMarkerRuns(series, lastAtRow, rowLow, column, std::max(low - markerHalf, clip.Top),
                          std::min(high + markerHalf, clip.Bottom), markerHalf, runs);
        std::fill(lastAtRow.begin() + (low - rowLow), lastAtRow.begin() + (high - rowLow) + 1, 0);
        previousLast = groupEnd - 1;
        groupBegin = groupEnd;
    }
    if (end < count) {
        segment(end - 1, end);
    }

    // Markers go over the whole line; a later column's over an earlier one's, as the later
    // points come after.
    for (const TMarkerRun& run : runs) {
        canvas.FillRect(run.Column - markerHalf, run.Top, run.Column + markerHalf, run.Bottom, run.Pixel);
    }
}

} // namespace zeltrovan::ui

/*
 * Checks the chart's pixel drawing and range scans by holding each routine against a simpler
 * reference. Segments on a small clipped buffer are compared with the same line on a large canvas;
 * line series are rasterised with several thread counts and compared with a plain loop over
 * segments and markers. Bars are probed at chosen pixels, and bounds are compared bit for bit with
 * a single pass. Random input comes from fixed seeds, so a failure can be repeated.
 */
#include "model/Parallel.h"
#include "support/SeriesFill.h"
#include "ui/chart/BarRaster.h"
#include "ui/chart/LineRaster.h"
#include "ui/chart/PixelCanvas.h"
#include "ui/chart/SeriesBounds.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace zeltrovan::ui {
namespace {

// Has to differ from every ink the tests draw with, because a pixel that still holds this value
// counts as untouched.
constexpr std::uint32_t Background = 0xFF112233u;

// A pixel buffer with a margin around the clip, so writes outside the clip show.
struct TImage {
    static constexpr int Width = 120;
    static constexpr int Height = 80;
    // The edges are inclusive: 100 columns by 64 rows, which leaves 10 columns free on either side
    // and 8 rows above and below.
    static constexpr TPixelRect Clip{10, 8, 109, 71};

    std::vector<std::uint32_t> Pixels = std::vector<std::uint32_t>(Width * Height, Background);
    // Takes the address of Pixels' storage, so Pixels must be declared first and must not be
    // resized afterwards.
    TPixelCanvas Canvas{Pixels.data(), Width, Clip};
};

// Scans the margin too, so a write outside the clip turns up as an extra pair and breaks the
// comparison.
std::set<std::pair<int, int>> Painted(const TImage& image, std::uint32_t pixel) {
    std::set<std::pair<int, int>> painted;
    for (int y = 0; y < TImage::Height; ++y) {
        for (int x = 0; x < TImage::Width; ++x) {
            if (image.Pixels[y * TImage::Width + x] == pixel) {
                painted.insert({x, y});
            }
        }
    }
    return painted;
}

TEST(PixelCanvas, SegmentsAreThinClippedAndIndependentOfTheirDirection) {
    std::mt19937 random(7);
    // The range runs past the buffer on every side, so segments may cross the clip or miss it.
    // Moved by 100 they fall in 60..260, inside the 400-pixel reference canvas, which therefore
    // cuts nothing off.
    std::uniform_int_distribution<int> coordinate(-40, 160);
    constexpr std::uint32_t ink = 0xFFFF0000u;
    for (int round = 0; round < 500; ++round) {
        const int x0 = coordinate(random), y0 = coordinate(random), x1 = coordinate(random),
                  y1 = coordinate(random);
        TImage forwards, backwards;
        forwards.Canvas.DrawSegment(x0, y0, x1, y1, ink);
        backwards.Canvas.DrawSegment(x1, y1, x0, y0, ink);
        ASSERT_EQ(forwards.Pixels, backwards.Pixels) << x0 << ',' << y0 << " - " << x1 << ',' << y1;

        // The same line unclipped on a canvas large enough for all of it, then cut to the clip.
        constexpr int big = 400, offset = 100;
        std::vector<std::uint32_t> whole(big * big, Background);
        TPixelCanvas wholeCanvas(whole.data(), big, {0, 0, big - 1, big - 1});
        wholeCanvas.DrawSegment(x0 + offset, y0 + offset, x1 + offset, y1 + offset, ink);
        std::set<std::pair<int, int>> expected;
        std::map<int, int> perColumn, perRow;
        for (int y = 0; y < big; ++y) {
            for (int x = 0; x < big; ++x) {
                if (whole[y * big + x] != ink) {
                    continue;
                }
                ++perColumn[x];
                ++perRow[y];
                const int cx = x - offset, cy = y - offset;
                if (cx >= TImage::Clip.Left && cx <= TImage::Clip.Right && cy >= TImage::Clip.Top &&
                    cy <= TImage::Clip.Bottom) {
                    expected.insert({cx, cy});
                }
            }
        }
        ASSERT_EQ(Painted(forwards, ink), expected) << x0 << ',' << y0 << " - " << x1 << ',' << y1;

        // Both ends, and one pixel a column (a row, when steep) across the whole extent.
        EXPECT_EQ(whole[(y0 + offset) * big + x0 + offset], ink);
        EXPECT_EQ(whole[(y1 + offset) * big + x1 + offset], ink);
        // A tie counts as not steep. From (0, 0) to (3, 5) the line is steep and needs 6 rows with
        // one pixel each; a segment of zero length needs one column with one pixel.
        const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
        const auto& counts = steep ? perRow : perColumn;
        EXPECT_EQ(counts.size(),
                  static_cast<std::size_t>(steep ? std::abs(y1 - y0) + 1 : std::abs(x1 - x0) + 1));
        EXPECT_TRUE(std::all_of(counts.begin(), counts.end(), [](const auto& c) { return c.second == 1; }));
    }
}

// The slow, literal drawing: every segment, then every marker.
void DrawEveryPoint(const TSeries& series, const TScaleMap& xMap, const TScaleMap& yMap, int markerHalf,
                    TPixelCanvas& canvas) {
    const auto column = [&](std::size_t i) { return ToPixel(xMap.Transform(series.X(i))); };
    const auto row = [&](std::size_t i) { return ToPixel(yMap.Transform(series.Y(i))); };
    // Written with i + 1 because Count() - 1 would become a huge unsigned bound on an empty
    // series. A single point gives no segment, only its marker.
    for (std::size_t i = 0; i + 1 < series.Count(); ++i) {
        canvas.DrawSegment(column(i), row(i), column(i + 1), row(i + 1), ToPixelWord(series.SeriesColour()));
    }
    // A second loop, so that markers cover all segments; where markers overlap, the later point
    // wins.
    for (std::size_t i = 0; i < series.Count(); ++i) {
        canvas.FillRect(column(i) - markerHalf, row(i) - markerHalf, column(i) + markerHalf,
                        row(i) + markerHalf, ToPixelWord(series.Colour(i)));
    }
}

struct TRasterCase {
    const char* Name;
    int Points;
    // Where the points lie, in units of the clip: 0..1 is the clip, beyond it off the edges.
    double XFrom, XTo, YFrom, YTo;
    // Chance that a point repeats the last x, and that y jumps rather than walks.
    double RepeatX, Jump;
    int Colours; // point colours used, from a palette
};

// x never goes back while XTo is not below XFrom: a move adds 0 to 2 * step, on average step, so
// without repeats the points end near XTo, and with RepeatX 0.5 about halfway. Colours must be 1
// to 4, the size of the palette.
TSeries RandomSeries(const TRasterCase& c, unsigned seed) {
    static const TColour palette[] = {{255, 0, 0}, {0, 0, 255}, {0, 128, 0}, {200, 200, 0}};
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> pick(0, c.Colours - 1);
    TSeries series(TColour{0, 255, 0});
    double x = c.XFrom;
    double y = (c.YFrom + c.YTo) / 2;
    const double step = (c.XTo - c.XFrom) / std::max(1, c.Points);
    for (int i = 0; i < c.Points; ++i) {
        if (unit(random) >= c.RepeatX) {
            x += 2 * step * unit(random);
        }
        // Without a jump y moves by at most 0.01. On the 59-row span used below that is 0.59 of a
        // row, so neighbouring points land on the same row or on adjacent ones.
        y = unit(random) < c.Jump ? c.YFrom + (c.YTo - c.YFrom) * unit(random)
                                  : std::clamp(y + 0.02 * (unit(random) - 0.5), c.YFrom, c.YTo);
        series.Add(x, y, palette[pick(random)]);
    }
    return series;
}

TEST(LineRaster, GivesThePixelsOfDrawingEverySegmentAndMarker) {
    // The ranges decide what the clip cuts. In "just past the edges" x starts at 12 - 0.03 * 95 =
    // 9.15, so a point on column 9 is outside the clip while its marker still reaches column 11
    // inside it.
    const TRasterCase cases[] = {
        {"sparse", 30, 0, 1, 0, 1, 0, 0.3, 1},
        {"dense, one colour", 5000, 0, 1, 0, 1, 0.2, 0.05, 1},
        {"dense, three colours", 5000, 0, 1, 0, 1, 0.2, 0.05, 3},
        {"jumps within columns", 3000, 0.2, 0.4, 0, 1, 0.5, 0.5, 2},
        {"zoomed in, points all around", 4000, -1.5, 2.5, -1, 2, 0.1, 0.1, 4},
        {"sparse across the edges", 12, -1, 2, -0.5, 1.5, 0, 0.5, 2},
        {"just past the edges", 400, -0.03, 1.03, -0.03, 1.03, 0.1, 0.8, 4},
        {"few repeated columns", 60, 0.3, 0.32, 0, 1, 0.7, 1, 4},
        {"all left of the clip", 50, -3, -1, 0, 1, 0, 0.5, 2},
        {"all right of the clip", 50, 2, 3, 0, 1, 0, 0.5, 2},
        {"above the clip", 200, 0, 1, 1.1, 3, 0, 0.5, 2},
        {"crossing without a point inside", 2, -2, 3, 0, 1, 0, 1, 1},
        {"single point", 1, 0.5, 0.6, 0, 1, 0, 0, 1},
        {"two points", 2, 0.1, 0.9, 0, 1, 0, 1, 2},
    };
    const TPixelRect& clip = TImage::Clip;
    // Value 0..1 spans the clip, inset by the marker reach as the chart does.
    constexpr int markerHalf = 2;
    // 0 lands on column 12 and 1 on column 107. The y map is given bottom first, since rows count
    // downwards: 0 on row 69, 1 on row 10.
    const TScaleMap xMap({0, 1}, clip.Left + markerHalf, clip.Right - markerHalf);
    const TScaleMap yMap({0, 1}, clip.Bottom - markerHalf, clip.Top + markerHalf);
    // Automatic, one, and stripes over threads down to a column or two each, or none at all.
    const unsigned threadCounts[] = {0, 1, 2, 3, 8, 150};
    for (const TRasterCase& c : cases) {
        for (unsigned seed = 1; seed <= 8; ++seed) {
            const TSeries series = RandomSeries(c, seed);
            TImage naive;
            DrawEveryPoint(series, xMap, yMap, markerHalf, naive.Canvas);
            for (const unsigned threads : threadCounts) {
                TImage fast;
                RasteriseLineSeries(series, xMap, yMap, markerHalf, fast.Canvas, threads);
                ASSERT_EQ(fast.Pixels, naive.Pixels)
                    << c.Name << ", seed " << seed << ", threads " << threads;
            }
        }
    }
}

// Painting goes on where the system will not start a thread: the stripes fall back to fewer
// threads and draw, and bound, what one thread does.
TEST(LineRaster, RefusedThreadStartsGiveTheOneThreadPicture) {
    const TRasterCase dense{"dense, three colours", 20000, 0, 1, 0, 1, 0.2, 0.05, 3};
    const TSeries series = RandomSeries(dense, 3);
    constexpr int markerHalf = 2;
    const TScaleMap xMap({0, 1}, TImage::Clip.Left + markerHalf, TImage::Clip.Right - markerHalf);
    const TScaleMap yMap({0, 1}, TImage::Clip.Bottom - markerHalf, TImage::Clip.Top + markerHalf);
    TImage oneThread;
    RasteriseLineSeries(series, xMap, yMap, markerHalf, oneThread.Canvas, 1);
    const auto oneThreadBounds = SeriesBounds(series, TSeriesKind::Line, 1);
    ASSERT_TRUE(oneThreadBounds);
    for (const unsigned allowed : {0u, 1u}) {
        // Needs a name: it has to live to the end of the pass to cover both the drawing and the
        // bounds call. The reference above is made before it exists.
        const TRefuseThreadStarts refuse(allowed);
        TImage refused;
        RasteriseLineSeries(series, xMap, yMap, markerHalf, refused.Canvas, 6);
        EXPECT_EQ(refused.Pixels, oneThread.Pixels) << "starts refused after " << allowed;
        const auto bounds = SeriesBounds(series, TSeriesKind::Line, 6);
        ASSERT_TRUE(bounds);
        // Compared as bits, because == would let 0.0 pass for -0.0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(bounds->Y.Min),
                  std::bit_cast<std::uint64_t>(oneThreadBounds->Y.Min));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(bounds->Y.Max),
                  std::bit_cast<std::uint64_t>(oneThreadBounds->Y.Max));
    }
}

TEST(LineRaster, EmptySeriesDrawsNothing) {
    TImage image;
    RasteriseLineSeries(TSeries(TColour{}), TScaleMap({0, 1}, 10, 100), TScaleMap({0, 1}, 70, 10), 2,
                        image.Canvas);
    EXPECT_TRUE(std::all_of(image.Pixels.begin(), image.Pixels.end(),
                            [](std::uint32_t p) { return p == Background; }));
}

TEST(BarRaster, BarsStandOnZeroWithTheirColourInsideABlackOutline) {
    TSeries series(TColour{255, 0, 0});
    series.Add(1, 2, TColour{255, 0, 0});
    series.Add(2, -1, TColour{0, 0, 255});
    series.Add(3, 0.5, TColour{255, 0, 0});
    // x 0.5..3.5 over columns 10..109, y -1..2 over rows 71..8: zero on row 50.
    const TScaleMap xMap({0.5, 3.5}, 10, 109);
    const TScaleMap yMap({-1, 2}, 71, 8);
    TImage image;
    RasteriseBarSeries(series, xMap, yMap, image.Canvas);
    const auto at = [&](int x, int y) { return image.Pixels[y * TImage::Width + x]; };
    const int zero = ToPixel(yMap.Transform(0));
    const int width = ToPixel(33 * BarWidthShare); // one unit of x is 33 columns
    constexpr std::uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, black = 0xFF000000u;
    const struct {
        double X, Y;
        std::uint32_t Body;
    } bars[] = {{1, 2, red}, {2, -1, blue}, {3, 0.5, red}};
    for (const auto& [x, y, body] : bars) {
        const int centre = ToPixel(xMap.Transform(x));
        const int end = ToPixel(yMap.Transform(y));
        // An even width puts the extra column left of the centre: width 10 covers centre - 5 to
        // centre + 4, width 9 covers centre - 4 to centre + 4.
        const int left = centre - width / 2, right = left + width - 1;
        EXPECT_EQ(at(centre, (zero + end) / 2), body) << x;
        EXPECT_EQ(at(centre, end), black) << x;
        EXPECT_EQ(at(centre, zero), black) << x;
        EXPECT_EQ(at(left, (zero + end) / 2), black) << x;
        EXPECT_EQ(at(right, (zero + end) / 2), black) << x;
        EXPECT_EQ(at(left - 1, (zero + end) / 2), Background) << x;
        EXPECT_EQ(at(right + 1, (zero + end) / 2), Background) << x;
        // One pixel beyond the bar's end, above it for a positive value and below it for a
        // negative one. For 2 and -1 this is row 7 and row 72, outside the clip; for 0.5 it is row
        // 39, inside it.
        EXPECT_EQ(at(centre, end + (y > 0 ? -1 : 1)), Background) << x;
    }
}

TEST(SeriesBounds, BarsAddHalfAGapAndReachZero) {
    TSeries series(TColour{});
    EXPECT_FALSE(SeriesBounds(series, TSeriesKind::Line));
    testing::Fill(series, {{1, 2}, {1, 3}, {1.5, 5}, {3, 4}});
    const auto line = SeriesBounds(series, TSeriesKind::Line);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->X, (TAxisRange{1, 3}));
    EXPECT_EQ(line->Y, (TAxisRange{2, 5}));
    // The smallest gap above zero is 1.5 - 1 = 0.5, and half of it goes on both sides of 1..3. The
    // low end of y drops from 2 to 0, where the bars stand.
    const auto bars = SeriesBounds(series, TSeriesKind::Bar);
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->X, (TAxisRange{0.75, 3.25})); // the equal x do not count as a gap
    EXPECT_EQ(bars->Y, (TAxisRange{0, 5}));
}

TEST(SeriesBounds, TheSameRangeToTheBitWhateverTheNumberOfThreads) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A stripe that begins inside the run of NaNs in the fifth case must not lose the -4 behind
    // them: the range there is -4..9 for each thread count.
    const std::vector<std::vector<double>> cases = {
        {3},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, 11},
        {nan, 1, 2, -3},        // a not-a-number first holds the range
        {1, nan, 0, 2, nan, 5}, // later ones are passed over
        {1, 2, nan, nan, nan, nan, -4, 9},
        {0.0, -0.0, 0.0, -0.0}, // equal zeros: the first one stays
        {-0.0, 0.0, 1, -0.0, 0.0, 0.0, -1},
        {5, -inf, inf, 3, 2, 1, 0},
    };
    // NaN is unequal to itself and 0.0 equals -0.0, so only the bit patterns tell whether the same
    // value was kept.
    const auto bits = [](TAxisRange range) {
        return std::pair{std::bit_cast<std::uint64_t>(range.Min), std::bit_cast<std::uint64_t>(range.Max)};
    };
    for (const std::vector<double>& ys : cases) {
        TSeries series(TColour{});
        double x = 0;
        for (const double y : ys) {
            series.Add(x++, y, TColour{});
        }
        // A single pass with std::min and std::max, the reference.
        double low = ys[0], high = ys[0];
        for (const double y : ys) {
            // The running value has to be the first argument: std::min and std::max return it when
            // neither compares less, so a NaN or an equal zero in y changes nothing. Swapped, a
            // later NaN would take over the range.
            low = std::min(low, y);
            high = std::max(high, y);
        }
        for (const unsigned threads : {0U, 1U, 2U, 3U, 5U, 16U}) {
            const auto bounds = SeriesBounds(series, TSeriesKind::Line, threads);
            ASSERT_TRUE(bounds);
            EXPECT_EQ(bits(bounds->Y), bits(TAxisRange{low, high}))
                << ys.size() << " values, threads " << threads;
        }
    }
}

} // namespace
} // namespace zeltrovan::ui

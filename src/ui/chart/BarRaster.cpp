/*
 * Fills one rectangle per point straight into the canvas, with a single width worked out
 * beforehand from the narrowest gap in x and shared by the whole series.
 */
#include "ui/chart/BarRaster.h"

#include "ui/chart/SeriesBounds.h"

#include <algorithm>
#include <cmath>

namespace zeltrovan::ui {

void RasteriseBarSeries(const TSeries& series, const TScaleMap& xMap, const TScaleMap& yMap,
                        TPixelCanvas& canvas) {
    const auto xs = series.XValues();
    const auto ys = series.YValues();
    const TPixelRect& clip = canvas.Clip();
    const double gap = NarrowestGap(xs);
    // The difference of two transforms cancels the map's offset and leaves the gap's length in
    // pixels, which holds for a linear map.
    const double spacing =
        gap > 0 ? std::fabs(xMap.Transform(gap) - xMap.Transform(0)) : clip.Right - clip.Left + 1;
    const int width = std::max(1, ToPixel(spacing * BarWidthShare));
    const int base = ToPixel(yMap.Transform(0));
    constexpr std::uint32_t outline = ToPixelWord(TColour{0, 0, 0});
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // Centres the bar on its point: width 7 at pixel 100 covers 97 to 103, while width 4
        // covers 98 to 101, the extra pixel going left.
        const int left = ToPixel(xMap.Transform(xs[i])) - width / 2;
        const int right = left + width - 1;
        const int end = ToPixel(yMap.Transform(ys[i]));
        const int top = std::min(base, end);
        const int bottom = std::max(base, end);
        const std::uint32_t body = ToPixelWord(series.Colour(i));
        // A bar too narrow for an outline and a body shows its colour alone.
        if (width >= 3) {
            canvas.FillRect(left, top, right, bottom, outline);
            canvas.FillRect(left + 1, top + 1, right - 1, bottom - 1, body);
        } else {
            canvas.FillRect(left, top, right, bottom, body);
        }
    }
}

} // namespace zeltrovan::ui

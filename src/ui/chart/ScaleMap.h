#pragma once

#include <cmath>

namespace zeltrovan::ui {

// An axis range in values; Min < Max for every range the chart maps.
struct TAxisRange {
    double Min = 0;
    double Max = 1;

    friend constexpr bool operator==(TAxisRange, TAxisRange) = default;
};

// A range the chart can map: finite ends, the lower below the upper.
inline bool Usable(TAxisRange range) noexcept {
    return std::isfinite(range.Min) && std::isfinite(range.Max) && range.Min < range.Max;
}

// The linear map between an axis range and a pixel interval. Pixel coordinates are pixel
// indices (a whole number names a pixel's centre); the pixel end may lie before the start, as
// on the left axis, where values grow upwards.
class TScaleMap {
  public:
    TScaleMap() = default;
    // A degenerate range maps every value to firstPixel and every pixel to range.Min.
    TScaleMap(TAxisRange range, double firstPixel, double lastPixel) noexcept
        : FValue1(range.Min), FPixel1(firstPixel),
          FFactor(range.Max != range.Min ? (lastPixel - firstPixel) / (range.Max - range.Min) : 0) {}

    double Transform(double value) const noexcept { return FPixel1 + (value - FValue1) * FFactor; }
    double Invert(double pixel) const noexcept {
        return FFactor != 0 ? FValue1 + (pixel - FPixel1) / FFactor : FValue1;
    }
    // Values per pixel, signed as the map runs.
    double ValuesPerPixel() const noexcept { return FFactor != 0 ? 1 / FFactor : 0; }

  private:
    double FValue1 = 0;
    double FPixel1 = 0;
    double FFactor = 0;
};

// Far-off points are held this far out, so pixel arithmetic stays exact in 64 bits and a line
// towards them keeps its direction to well under a pixel across any plot.
inline constexpr int PixelLimit = 1 << 24;

// The pixel index nearest to a coordinate within ±PixelLimit, halves rounding up (to 2^-27 of
// a pixel: the shift that makes truncation a floor costs those bits). Monotonic and exact on
// whole numbers, so clamping to whole pixels before or after it gives the same pixel. Two
// instructions and no branch: the rasteriser calls it once per point.
inline int RoundToPixel(double coordinate) noexcept {
    constexpr int shift = 2 * PixelLimit;
    return static_cast<int>(coordinate + (shift + 0.5)) - shift;
}

// RoundToPixel for any coordinate: clamped to ±PixelLimit first, not-a-number to -PixelLimit.
inline int ToPixel(double coordinate) noexcept {
    constexpr double limit = PixelLimit;
    if (!(coordinate > -limit)) {
        coordinate = -limit;
    } else if (coordinate > limit) {
        coordinate = limit;
    }
    return RoundToPixel(coordinate);
}

} // namespace zeltrovan::ui

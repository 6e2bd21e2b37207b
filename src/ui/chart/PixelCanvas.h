#pragma once

#include "model/Colour.h"

#include <cstddef>
#include <cstdint>

namespace zeltrovan::ui {

// A rectangle of pixel indices, both ends inclusive.
struct TPixelRect {
    int Left = 0;
    int Top = 0;
    int Right = -1;
    int Bottom = -1;

    bool Empty() const noexcept { return Right < Left || Bottom < Top; }
};

// 0xAARRGGBB, opaque: the word layout of a 32-bit image row on every little- or big-endian
// host, as both opaque and premultiplied formats store it.
constexpr std::uint32_t ToPixelWord(TColour colour) noexcept {
    return 0xFF000000u | (std::uint32_t{colour.Red} << 16) | (std::uint32_t{colour.Green} << 8) |
           std::uint32_t{colour.Blue};
}

// Opaque drawing into 32-bit pixel rows, every write clipped to Clip(). The buffer is not
// owned; the clip rectangle must lie inside it.
class TPixelCanvas {
  public:
    TPixelCanvas(std::uint32_t* bits, std::ptrdiff_t pixelsPerRow, TPixelRect clip) noexcept
        : FBits(bits), FStride(pixelsPerRow), FClip(clip) {}

    const TPixelRect& Clip() const noexcept { return FClip; }
    std::uint32_t At(int x, int y) const noexcept { return FBits[y * FStride + x]; }

    // Inclusive corners, any of them outside the clip.
    void FillRect(int left, int top, int right, int bottom, std::uint32_t pixel) noexcept;

    // A one-pixel line including both end pixels; the same pixels whichever end comes first.
    // A line at most 45 degrees steep gets one pixel a column, at the row nearest to the line
    // at the column's centre; a steeper one one pixel a row. Ends up to ±PixelLimit.
    void DrawSegment(int x0, int y0, int x1, int y1, std::uint32_t pixel) noexcept;

  private:
    void Put(int x, int y, std::uint32_t pixel) noexcept { FBits[y * FStride + x] = pixel; }

    std::uint32_t* FBits;
    std::ptrdiff_t FStride;
    TPixelRect FClip;
};

} // namespace zeltrovan::ui

/*
 * Writes solid rectangles and one-pixel lines into the 32-bit rows behind FBits, leaving out what
 * falls outside FClip. FillRect cuts its corners to the clip before filling. DrawSegment walks the
 * longer axis of the line within the clip, gets the other coordinate from Interpolate and tests it
 * before each Put.
 */
#include "ui/chart/PixelCanvas.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace zeltrovan::ui {

namespace {

// C++ division truncates towards zero, so a negative remainder means the quotient is one too high:
// -1 / 6 gives 0, corrected to -1.
std::int64_t FloorDiv(std::int64_t numerator, std::int64_t denominator) noexcept {
    // denominator > 0
    const std::int64_t quotient = numerator / denominator;
    return quotient - (numerator % denominator < 0 ? 1 : 0);
}

// The coordinate nearest to start + step * along / length, halves rounding up; length > 0.
int Interpolate(int start, std::int64_t along, std::int64_t step, std::int64_t length) noexcept {
    return start + static_cast<int>(FloorDiv(2 * along * step + length, 2 * length));
}

} // namespace

void TPixelCanvas::FillRect(int left, int top, int right, int bottom, std::uint32_t pixel) noexcept {
    left = std::max(left, FClip.Left);
    top = std::max(top, FClip.Top);
    right = std::min(right, FClip.Right);
    bottom = std::min(bottom, FClip.Bottom);
    for (int y = top; y <= bottom; ++y) {
        std::uint32_t* row = FBits + y * FStride;
        // With no column left, right + 1 can lie below left; the max makes that an empty span, not
        // a reversed one.
        std::fill(row + left, row + std::max(left, right + 1), pixel);
    }
}

void TPixelCanvas::DrawSegment(int x0, int y0, int x1, int y1, std::uint32_t pixel) noexcept {
    const std::int64_t dx = std::int64_t{x1} - x0;
    const std::int64_t dy = std::int64_t{y1} - y0;
    // A single point is handled apart, as its length of 0 would be a divisor in Interpolate.
    if (dx == 0 && dy == 0) {
        if (x0 >= FClip.Left && x0 <= FClip.Right && y0 >= FClip.Top && y0 <= FClip.Bottom) {
            Put(x0, y0, pixel);
        }
        return;
    }
    if (std::llabs(dy) <= std::llabs(dx)) {
        // Going left to right keeps length positive and rounds halves alike from either end:
        // (0,0)-(2,1) and its reverse both give row 1 at x = 1.
        if (dx < 0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const std::int64_t length = std::int64_t{x1} - x0;
        const std::int64_t rise = std::int64_t{y1} - y0;
        // Only the loop is clipped; the distance still counts from the unclipped x0, so the clip
        // never shifts the line.
        for (int x = std::max(x0, FClip.Left), last = std::min(x1, FClip.Right); x <= last; ++x) {
            const int y = Interpolate(y0, x - x0, rise, length);
            if (y >= FClip.Top && y <= FClip.Bottom) {
                Put(x, y, pixel);
            }
        }
    } else {
        if (dy < 0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const std::int64_t length = std::int64_t{y1} - y0;
        const std::int64_t run = std::int64_t{x1} - x0;
        for (int y = std::max(y0, FClip.Top), last = std::min(y1, FClip.Bottom); y <= last; ++y) {
            const int x = Interpolate(x0, y - y0, run, length);
            if (x >= FClip.Left && x <= FClip.Right) {
                Put(x, y, pixel);
            }
        }
    }
}

} // namespace zeltrovan::ui

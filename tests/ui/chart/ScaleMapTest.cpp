/*
 * Checks the linear map between axis values and pixels in both directions, and the rounding of a
 * coordinate to a whole pixel. The tables cover rising and falling axes, a value beyond the range
 * and coordinates too large for a pixel.
 */
#include "ui/chart/ScaleMap.h"

#include <gtest/gtest.h>
#include <limits>

namespace zeltrovan::ui {
namespace {

TEST(ScaleMap, MapsBothWaysWithEitherDirection) {
    const struct {
        const char* Name;
        TAxisRange Range;
        double First;
        double Last;
        double Value;
        double Pixel;
    } cases[] = {
        {"lying, start", {0, 10}, 3, 103, 0, 3},        {"lying, end", {0, 10}, 3, 103, 10, 103},
        {"lying, inside", {0, 10}, 3, 103, 2.5, 28},    {"lying, beyond", {0, 10}, 3, 103, 20, 203},
        {"upright, bottom", {-1, 1}, 200, 10, -1, 200}, {"upright, top", {-1, 1}, 200, 10, 1, 10},
        {"upright, middle", {-1, 1}, 200, 10, 0, 105},
    };
    for (const auto& c : cases) {
        const TScaleMap map(c.Range, c.First, c.Last);
        EXPECT_DOUBLE_EQ(map.Transform(c.Value), c.Pixel) << c.Name;
        EXPECT_DOUBLE_EQ(map.Invert(c.Pixel), c.Value) << c.Name;
    }
    EXPECT_DOUBLE_EQ(TScaleMap({0, 10}, 3, 103).ValuesPerPixel(), 0.1);
    // The sign follows the direction: pixels fall from 200 to 10 while values rise by 2.
    EXPECT_DOUBLE_EQ(TScaleMap({-1, 1}, 200, 10).ValuesPerPixel(), -2.0 / 190);
}

TEST(ScaleMap, DegenerateRangeMapsToItsFirstPixel) {
    // With Min equal to Max there is no width to divide by, so values go to the first pixel and
    // pixels back to Min.
    const TScaleMap map({4, 4}, 7, 70);
    EXPECT_EQ(map.Transform(4), 7);
    EXPECT_EQ(map.Transform(100), 7);
    EXPECT_EQ(map.Invert(50), 4);
    EXPECT_EQ(map.ValuesPerPixel(), 0);
}

TEST(ScaleMap, ToPixelRoundsHalvesUpAndHoldsFarPointsOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Halves go up, not away from zero: 2.5 gives 3 but -2.5 gives -2, as floor(x + 0.5) does. NaN
    // has a fixed place, at -PixelLimit.
    const struct {
        double Coordinate;
        int Pixel;
    } cases[] = {
        {0, 0},
        {2.5, 3},
        {2.4999, 2},
        {-2.5, -2},
        {-2.6, -3},
        {-0.5, 0},
        {-0.51, -1},
        {1e30, PixelLimit},
        {-1e30, -PixelLimit},
        {nan, -PixelLimit},
        {PixelLimit - 0.5, PixelLimit},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToPixel(c.Coordinate), c.Pixel) << c.Coordinate;
    }
}

} // namespace
} // namespace zeltrovan::ui

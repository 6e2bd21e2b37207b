#pragma once

#include "nufft/Spreader.h"

#include <cstdint>

namespace zeltrovan {

// Error-free transformations in plain double arithmetic (Dekker 1971, Knuth's TwoSum): a value
// as an unevaluated sum Hi + Lo of about 106 bits, the precision a point's phase needs on a
// late time axis, and far cheaper than extended arithmetic (a library call on aarch64). They
// rely on every product and sum being rounded where it is written: the files using them are
// built without contraction into fused multiply-adds.
struct TDoubleDouble {
    double Hi = 0;
    double Lo = 0;
};

// 1 / (2 pi) and 2 pi to 106 bits.
inline constexpr TDoubleDouble InverseTwoPi = {0x1.45f306dc9c883p-3, -0x1.6b01ec5417056p-57};
inline constexpr TDoubleDouble TwoPi = {0x1.921fb54442d18p+2, 0x1.1a62633145c07p-52};

inline TDoubleDouble SplitLongDouble(long double value) noexcept {
    const auto hi = static_cast<double>(value);
    return {hi, static_cast<double>(value - hi)};
}

inline TDoubleDouble TwoSum(double a, double b) noexcept {
    const double s = a + b;
    const double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

// a * b exactly, for |a|, |b| below 2^996.
inline TDoubleDouble TwoProduct(double a, double b) noexcept {
    constexpr double Splitter = 134217729.0; // 2^27 + 1
    const double p = a * b;
    const double ca = Splitter * a;
    const double ah = ca - (ca - a);
    const double al = a - ah;
    const double cb = Splitter * b;
    const double bh = cb - (cb - b);
    const double bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// (a.Hi + a.Lo) + (b.Hi + b.Lo) to about 106 bits.
inline TDoubleDouble Sum(TDoubleDouble a, TDoubleDouble b) noexcept {
    const TDoubleDouble s = TwoSum(a.Hi, b.Hi);
    return TwoSum(s.Hi, s.Lo + (a.Lo + b.Lo));
}

// (a.Hi + a.Lo) / b to about 106 bits.
inline TDoubleDouble Quotient(TDoubleDouble a, double b) noexcept {
    const double q = a.Hi / b;
    const TDoubleDouble p = TwoProduct(q, b);
    return TwoSum(q, (((a.Hi - p.Hi) - p.Lo) + a.Lo) / b);
}

// (a.Hi + a.Lo) (b.Hi + b.Lo) to about 106 bits, not normalised.
inline TDoubleDouble Product(TDoubleDouble a, TDoubleDouble b) noexcept {
    const TDoubleDouble p = TwoProduct(a.Hi, b.Hi);
    return {p.Hi, p.Lo + (a.Hi * b.Lo + a.Lo * b.Hi)};
}

// An angular frequency in turns per unit.
inline TDoubleDouble TurnsOf(long double radians) noexcept {
    return Product(SplitLongDouble(radians), InverseTwoPi);
}

// The nearest whole number to x, for |x| < 2^51, without a library call.
inline double NearestWhole(double x) noexcept {
    constexpr double Magic = 6755399441055744.0; // 1.5 * 2^52
    return (x + Magic) - Magic;
}

// value - (the nearest whole number), in [-1/2, 1/2] and to about 106 bits, for |value.Hi| < 2^51.
inline TDoubleDouble Fraction(TDoubleDouble value) noexcept {
    return TwoSum(value.Hi - NearestWhole(value.Hi), value.Lo);
}

// cos and sin of 2 pi a for |a| <= 1/2: the quadrant taken off exactly, then Taylor
// polynomials on [-pi/4, pi/4] whose first term left out stays below half a unit in the last
// place. Within two units of the correctly rounded values, at a fraction of a library call's
// cost, and the same bits on every processor.
struct TCosSin {
    double Cos;
    double Sin;
};
inline TCosSin CosSinOfTurns(double a) noexcept {
    const double quadrant = NearestWhole(4 * a);
    const double x = (a - 0.25 * quadrant) * TwoPi.Hi;
    const double x2 = x * x;
    const double s =
        x + x * x2 *
                (-1.0 / 6 +
                 x2 * (1.0 / 120 +
                       x2 * (-1.0 / 5040 + x2 * (1.0 / 362880 + x2 * (-1.0 / 39916800 +
                                                                      x2 * (1.0 / 6227020800 +
                                                                            x2 * (-1.0 / 1307674368000)))))));
    const double c =
        1 + x2 * (-0.5 + x2 * (1.0 / 24 +
                               x2 * (-1.0 / 720 +
                                     x2 * (1.0 / 40320 + x2 * (-1.0 / 3628800 +
                                                               x2 * (1.0 / 479001600 +
                                                                     x2 * (-1.0 / 87178291200 +
                                                                           x2 * (1.0 / 20922789888000))))))));
    // The quadrant's swap and signs as arithmetic: which one a point is in is random, and a
    // mispredicted jump costs more.
    const std::int64_t q = static_cast<std::int64_t>(quadrant) & 3;
    const auto odd = static_cast<double>(q & 1);
    const double cosSign = 1 - static_cast<double>((q + 1) & 2);
    const double sinSign = 1 - static_cast<double>(q & 2);
    return {cosSign * (c * (1 - odd) + s * odd), sinSign * (s * (1 - odd) + c * odd)};
}

// Whole numbers of turns a phase may reach: its fraction then still has 50 bits.
inline constexpr double LargestTurns = 0x1p50;

// Places point j at u grid steps, |u.Hi| < 2^51, counted modulo gridSize: the cell in whole
// numbers, so the place within it keeps a double's precision however large the grid.
inline void PlaceOnGrid(TGridPoints& points, std::size_t j, TDoubleDouble u, std::size_t gridSize) noexcept {
    // The cell below the point; its offset then lies in [0, 1] but for the low part's
    // rounding, which the rare corrections take back.
    double cell = NearestWhole(u.Hi - 0.5);
    double offset = (u.Hi - cell) + u.Lo;
    if (offset < 0) {
        cell -= 1;
        offset += 1;
    }
    if (offset >= 1) {
        cell += 1;
        offset -= 1;
    }
    const auto size = static_cast<std::int64_t>(gridSize);
    auto wrapped = static_cast<std::int64_t>(cell);
    wrapped += static_cast<std::int64_t>(wrapped < 0) * size;
    wrapped -= static_cast<std::int64_t>(wrapped >= size) * size;
    if (wrapped < 0 || wrapped >= size) {
        wrapped = (wrapped % size + size) % size;
    }
    points.Cell[j] = static_cast<std::uint32_t>(wrapped);
    points.Offset[j] = offset;
}

} // namespace zeltrovan

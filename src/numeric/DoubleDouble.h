#pragma once

#include <cmath>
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

// cos and sin of x for |x| <= pi/4: Taylor polynomials whose first term left out stays below
// half a unit in the last place.
struct TCosSin {
    double Cos;
    double Sin;
};
inline TCosSin TaylorCosSin(double x) noexcept {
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
    return {c, s};
}

// cos and sin of 2 pi a for |a| <= 1/2: the quadrant taken off exactly, then TaylorCosSin.
// Within two units of the correctly rounded values, at a fraction of a library call's cost, and
// the same bits on every processor.
inline TCosSin CosSinOfTurns(double a) noexcept {
    const double quadrant = NearestWhole(4 * a);
    const auto [c, s] = TaylorCosSin((a - 0.25 * quadrant) * TwoPi.Hi);
    // The quadrant's swap and signs as arithmetic: which one a point is in is random, and a
    // mispredicted jump costs more. Its remainder q modulo 4 is taken in doubles, exactly (no
    // tie for NearestWhole: (quadrant - 1.5) / 4 is an eighth off a whole number), as an integer
    // conversion would keep the placement loops off the vector unit.
    const double q = quadrant - 4 * NearestWhole((quadrant - 1.5) * 0.25);
    const double half = NearestWhole((q - 0.5) * 0.5); // 1 for q >= 2
    const double odd = q - 2 * half;
    const double cosSign = 1 - 2 * std::fabs(odd - half);
    const double sinSign = 1 - 2 * half;
    return {cosSign * (c * (1 - odd) + s * odd), sinSign * (s * (1 - odd) + c * odd)};
}

// Whole numbers of turns a phase may reach: its fraction then still has 50 bits.
inline constexpr double LargestTurns = 0x1p50;

} // namespace zeltrovan

#pragma once

#include "numeric/DoubleDouble.h"
#include "numeric/NearestWhole.h"

#include <cmath>
#include <numbers>

namespace zeltrovan {

// 2 pi in each precision the engines compute in, and 1 / (2 pi); the double-double values to
// 106 bits.
inline constexpr TDoubleDouble TwoPiDoubleDouble = {0x1.921fb54442d18p+2, 0x1.1a62633145c07p-52};
inline constexpr double TwoPi = TwoPiDoubleDouble.Hi;
inline constexpr long double TwoPiExtended = 2 * std::numbers::pi_v<long double>;
inline constexpr TDoubleDouble InverseTwoPi = {0x1.45f306dc9c883p-3, -0x1.6b01ec5417056p-57};
inline constexpr long double InverseTwoPiExtended = 0x1.45f306dc9c882a53f84eafa3ea69bbp-3L;
static_assert(static_cast<double>(TwoPiExtended) == TwoPi &&
                  static_cast<double>(InverseTwoPiExtended) == InverseTwoPi.Hi,
              "each precision's 2 pi rounds to the next narrower one");

// 2 pi in parts (Cody & Waite) for taking whole turns off an angle in extended precision: Head
// and Middle of 32 significant bits, so that their products with a whole number of turns below
// 2^32 are exact, and Tail rounded to the type's precision, together about 2^-126 from 2 pi with
// 64 bits and finer with more; Rest is Middle + Tail rounded.
struct TTwoPiParts {
    long double Head;
    long double Middle;
    long double Tail;
    long double Rest;
};
inline constexpr TTwoPiParts TwoPiParts = {0x1.921fb544p+2L, 0x1.0b4611a6p-32L,
                                           0x1.3198a2e03707344a4093822299f31dp-67L,
                                           0x1.0b4611a6p-32L + 0x1.3198a2e03707344a4093822299f31dp-67L};
static_assert(TwoPiParts.Head + TwoPiParts.Rest == TwoPiExtended, "the parts add up to 2 pi");

// Whole numbers of turns a phase in double-double turns may reach: its fraction then still has
// 50 bits.
inline constexpr double LargestTurns = 0x1p50;

// An angular frequency in turns per unit.
inline TDoubleDouble TurnsOf(long double radians) noexcept {
    return Product(SplitLongDouble(radians), InverseTwoPi);
}

// Turns less the nearest whole number: in [-1/2, 1/2] and to about 106 bits, for
// |turns.Hi| < 2^51.
inline TDoubleDouble Fraction(TDoubleDouble turns) noexcept {
    return TwoSum(turns.Hi - NearestWhole(turns.Hi), turns.Lo);
}

// Turns less the nearest whole number, in [-1/2, 1/2], in extended precision.
inline long double Fraction(long double turns) noexcept {
    return turns - NearestWholeExtended(turns);
}

// The whole number of turns nearest to an angle.
inline long double WholeTurnsIn(long double radians) noexcept {
    return NearestWholeExtended(radians / TwoPiExtended);
}

// An angle less its nearest whole turns, in [-pi, pi], in one product with 2 pi: its error grows
// with the turns taken off, as the angle's own rounding does.
inline long double FoldedRadians(long double radians) noexcept {
    return radians - TwoPiExtended * WholeTurnsIn(radians);
}

// An angle less `turns` whole turns, a whole number below 2^32, with 2 pi as Head and Rest: only
// the rest's product and the last difference are rounded.
inline long double LessTurns(long double radians, long double turns) noexcept {
    return (radians - turns * TwoPiParts.Head) - turns * TwoPiParts.Rest;
}

// The same with the rest in two parts: rounded only in the tail's product and the last
// difference, which leaves the result within a few units of its last place.
inline long double LessTurnsFinely(long double radians, long double turns) noexcept {
    return ((radians - turns * TwoPiParts.Head) - turns * TwoPiParts.Middle) - turns * TwoPiParts.Tail;
}

// An angle as a phase in [0, 2 pi).
inline long double PhaseFromZero(long double radians) noexcept {
    const long double reduced = radians - TwoPiExtended * std::floor(radians / TwoPiExtended);
    return reduced < TwoPiExtended ? reduced : 0;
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
    const auto [c, s] = TaylorCosSin((a - 0.25 * quadrant) * TwoPi);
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

} // namespace zeltrovan

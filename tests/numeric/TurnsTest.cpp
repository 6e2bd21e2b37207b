#include "numeric/Turns.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace zeltrovan {
namespace {

TEST(NearestWhole, BothPrecisionsRoundAsNearbyintDoesHalvesToEven) {
    const long double cases[] = {0.5L, 1.5L, 2.5L, -0.5L, -2.5L, std::nextafter(0.5L, 0.0L),
                                 std::nextafter(2.5L, 3.0L), -7.25L, 123456789.5L, 0x1p50L + 0.5L,
                                 // The shift's bound, and beyond it the library call.
                                 ExtendedRoundingShift / 8 - 0.5L, ExtendedRoundingShift / 8 + 1, 1e30L,
                                 std::numeric_limits<long double>::infinity(),
                                 -std::numeric_limits<long double>::infinity()};
    for (const long double x : cases) {
        EXPECT_EQ(NearestWholeExtended(x), std::nearbyint(x)) << static_cast<double>(x);
        const auto narrow = static_cast<double>(x);
        if (std::fabs(narrow) < 0x1p51) {
            EXPECT_EQ(NearestWhole(narrow), std::nearbyint(narrow)) << narrow;
        }
    }
    EXPECT_TRUE(std::isnan(NearestWholeExtended(std::numeric_limits<long double>::quiet_NaN())));
}

TEST(Turns, TheFractionOfATurnIsWhatTheNearestWholeLeaves) {
    struct TCase {
        long double Turns;
        long double Fraction;
    };
    const TCase cases[] = {
        {2.5L, 0.5L},    {3.5L, -0.5L},           {-2.5L, -0.5L},
        {-7.75L, 0.25L}, {1e6L + 0.125L, 0.125L}, {0x1p40L + 0.375L, 0.375L},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Fraction(c.Turns), c.Fraction) << static_cast<double>(c.Turns);
        // The double-double fold keeps the low part the high part's rounding leaves out.
        const TDoubleDouble split = SplitLongDouble(c.Turns);
        const TDoubleDouble fraction = Fraction(TDoubleDouble{split.Hi, split.Lo + 0x1p-60});
        EXPECT_EQ(static_cast<long double>(fraction.Hi) + fraction.Lo, c.Fraction + 0x1p-60L)
            << static_cast<double>(c.Turns);
    }
}

TEST(Turns, TheHeadsOfTwoPiMultiplyWholeTurnsBelow2To32Exactly) {
    // 32 significant bits each: the head from 2^2 down to 2^-29, the middle from 2^-32 down.
    struct TCase {
        long double Part;
        long double Scale;
    };
    for (const TCase& c : {TCase{TwoPiParts.Head, 0x1p29L}, TCase{TwoPiParts.Middle, 0x1p63L}}) {
        const long double whole = c.Part * c.Scale;
        EXPECT_EQ(whole, std::floor(whole));
        EXPECT_LT(whole, 0x1p32L);
    }
}

// angle - turns 2 pi to about a unit of its last place: 2 pi to 106 bits from the double-double
// value, the head's product split exactly by a fused multiply-add.
long double ReferenceLessTurns(long double angle, long double turns) {
    const auto hi = static_cast<long double>(TwoPiDoubleDouble.Hi);
    const long double product = turns * hi;
    const long double productError = std::fma(turns, hi, -product);
    return ((angle - product) - productError) - turns * static_cast<long double>(TwoPiDoubleDouble.Lo);
}

TEST(Turns, EachFoldTakesOffTheNearestWholeTurnsWithinItsBound) {
    const long double angles[] = {3.0L,         -3.0L,           7.0L,
                                  12345.678L,   -98765.4321L,    1e9L + 0.37L,
                                  -7e8L - 0.1L, 2.6e10L + 0.25L, 1234567890123.0L / 64};
    constexpr long double Unit = std::numeric_limits<long double>::epsilon();
    for (const long double angle : angles) {
        const long double turns = WholeTurnsIn(angle);
        const long double reference = ReferenceLessTurns(angle, turns);
        ASSERT_LT(std::fabs(turns), 0x1p32L);
        ASSERT_LE(std::fabs(reference), std::numbers::pi_v<long double> + 1e-15L)
            << static_cast<double>(angle);
        // Two units of the result's last place, and the reference's own 2 pi, 2^-103 off, times
        // the turns: nothing beside the units where long double is the 64-bit extended type.
        const long double close =
            2 * Unit * std::fmax(std::fabs(reference), 1) + std::fabs(turns) * 0x1p-103L;
        EXPECT_LE(std::fabs(LessTurnsFinely(angle, turns) - reference), close) << static_cast<double>(angle);
        // The rest's rounding, half a unit of 2^-95, times the turns.
        EXPECT_LE(std::fabs(LessTurns(angle, turns) - reference), close + std::fabs(turns) * 0x1p-96L)
            << static_cast<double>(angle);
        // 2 pi's own rounding times the turns, and the product's rounding.
        EXPECT_LE(std::fabs(FoldedRadians(angle) - reference),
                  close + std::fabs(turns) * TwoPiExtended * Unit + std::fabs(angle) * Unit)
            << static_cast<double>(angle);
    }
}

TEST(Turns, APhaseFromZeroLiesInZeroToTwoPi) {
    struct TCase {
        long double Radians;
        long double Phase;
    };
    const TCase cases[] = {
        {1.0L, 1.0L},
        {-1.0L, TwoPiExtended - 1},
        {3 * TwoPiExtended + 0.5L, 0.5L},
        {0.0L, 0.0L},
        // Just below a whole turn, by less than half a unit of 2 pi's last place in any long
        // double, rounds up to 2 pi, which is a phase of 0.
        {-1e-40L, 0.0L},
    };
    for (const TCase& c : cases) {
        const long double phase = PhaseFromZero(c.Radians);
        EXPECT_NEAR(static_cast<double>(phase), static_cast<double>(c.Phase), 1e-15)
            << static_cast<double>(c.Radians);
        EXPECT_GE(phase, 0);
        EXPECT_LT(phase, TwoPiExtended);
    }
}

} // namespace
} // namespace zeltrovan

#include "numtext/SeventeenDigits.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace zeltrovan {
namespace {

// The test process keeps the C locale, so printf is the reference.
void ExpectLikePrintf(double value) {
    char expected[40];
    std::snprintf(expected, sizeof expected, "%.17g", value);
    char written[SeventeenDigitsRoom + 1];
    char* const end = PutSeventeenDigits(written, value);
    ASSERT_LE(end - written, SeventeenDigitsMaxLength);
    *end = '\0';
    EXPECT_STREQ(written, expected) << std::hexfloat << value;
}

TEST(SeventeenDigits, EdgeValues) {
    const double values[] = {
        0.0, -0.0, 1.0, -2.5, 0.1, 1.0 / 3.0, 1e-5, 2.5e-7, 1e15, 1e16, 1e17, 1e21, 1e-11,
        1.0000000000000001e-11, 9.99999999999999e-12,
        // Exact halves between two 17-digit texts round to the even one.
        1000000000000000.25, 1000000000000000.75, 99999999999999984.0, 9.9999999999999995e16,
        // Just below a power of ten, where rounding carries into a new digit.
        std::nextafter(1e-7, 0.0), std::nextafter(1.0, 0.0), std::nextafter(1e16, 0.0), 0.0001, 0.00001,
        std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()};
    for (const double value : values) {
        ExpectLikePrintf(value);
        ExpectLikePrintf(-value);
    }
}

TEST(SeventeenDigits, NeighboursOfEveryPowerOfTenInTheFastRange) {
    for (int exponent = -12; exponent <= 18; ++exponent) {
        const double power = std::pow(10.0, exponent);
        double below = power;
        double above = power;
        for (int step = 0; step < 40; ++step) {
            ExpectLikePrintf(below);
            ExpectLikePrintf(above);
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 1e300);
        }
    }
}

TEST(SeventeenDigits, RandomValuesAndBitPatterns) {
    std::mt19937_64 random(20261222);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_real_distribution<double> decade(-13.0, 18.0);
    for (int i = 0; i < 300000; ++i) {
        ExpectLikePrintf(std::bit_cast<double>(random()));
        ExpectLikePrintf(unit(random) * std::pow(10.0, decade(random)));
        // Few significant bits: the exact halves and short texts of measured data.
        ExpectLikePrintf(std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 70)));
        ExpectLikePrintf(1 + i * 0.001);
    }
}

} // namespace
} // namespace zeltrovan

#include "analysis/ProcessorSine.h"

#include "analysis/ScanTables.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace zeltrovan {
namespace {

#ifdef ZELTROVAN_REDUCED_RUN
constexpr std::size_t Drawn = 20'000;
#else
constexpr std::size_t Drawn = 400'000;
#endif

// Arguments where a reduction goes wrong first: next to multiples of pi / 2 (the sine or
// cosine near 0), at the reduced range's end, signs, the extremes; then random magnitudes from
// 10^-3 to 2^31, and the arguments the bars of a wide scan take.
std::vector<long double> Arguments() {
    const long double halfPi = std::numbers::pi_v<long double> / 2;
    std::vector<long double> arguments = {
        0.0L,    -0.0L,   1e-300L,  0x1p30L, std::nextafter(0x1p30L, 0.0L),
        0x1p31L, 0x1p63L, -0x1p63L, 1e30L,   std::numeric_limits<long double>::quiet_NaN()};
    for (const long double k : {1.0L, 2.0L, 3.0L, 4.0L, 1e3L, 12345.0L, 1e6L, 1e8L, 6e8L}) {
        long double near = k * halfPi;
        for (int step = 0; step < 8; ++step) {
            arguments.push_back(near);
            arguments.push_back(-near);
            near = std::nextafter(near, 2 * near);
        }
    }
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> exponent(-3, 31 * std::log10(2.0));
    for (std::size_t i = 0; i < Drawn; ++i) {
        const long double magnitude = std::pow(10.0L, static_cast<long double>(exponent(random)));
        arguments.push_back(i % 2 == 0 ? magnitude : -magnitude);
    }
    // Bars over periods 0.5 to 50 of a span of 1000.
    for (std::size_t k = 0; k < 1000; ++k) {
        const long double period = 0.5L + 49.5L * static_cast<long double>(k) / 1000;
        arguments.push_back(ScanFourPi * 1000.0 / period);
    }
    return arguments;
}

TEST(ProcessorSine, RoundsToTheDoubleOfTheExtendedSine) {
    for (const long double argument : Arguments()) {
        const double expected = static_cast<double>(ProcessorSine(argument));
        const double fast = ProcessorSineAsDouble(argument);
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(fast));
            continue;
        }
        ASSERT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(expected))
            << "argument " << static_cast<double>(argument);
    }
}

} // namespace
} // namespace zeltrovan

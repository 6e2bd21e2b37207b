#include "numtext/ShortestDigits.h"

#include "numtext/SeventeenDigits.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace zeltrovan {
namespace {

std::string Shortest(double value) {
    char text[ShortestDigitsRoom];
    char* const end = PutShortestDigits(text, value);
    EXPECT_LE(end - text, ShortestDigitsMaxLength);
    return {text, end};
}

std::string Seventeen(double value) {
    char text[SeventeenDigitsRoom];
    return {text, PutSeventeenDigits(text, value)};
}

double ReadBack(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(error, std::errc{}) << text;
    EXPECT_EQ(end, text.data() + text.size()) << text;
    return value;
}

// The same bits, so that -0.0 and 0.0 differ and NaN equals itself.
void ExpectReadsBack(double value) {
    const std::string text = Shortest(value);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(ReadBack(text)), std::bit_cast<std::uint64_t>(value))
        << text << " from " << std::hexfloat << value;
}

TEST(ShortestDigits, TextsInTheSeventeenDigitLayout) {
    constexpr double Inf = std::numeric_limits<double>::infinity();
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        {0.82, "0.82"},
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {100.0, "100"},
        {123456.789, "123456.789"},
        {0.1 + 0.2, "0.30000000000000004"},
        // "%.17g" turns to an exponent below 1e-4 and from 1e17 on, not where it is shorter.
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {1e-5, "1e-05"},
        {-2.5e-7, "-2.5e-07"},
        {1e16, "10000000000000000"},
        {12345678901234568.0, "12345678901234568"},
        {1e17, "1e+17"},
        {1.5e300, "1.5e+300"},
        {1e300, "1e+300"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {-std::numeric_limits<double>::max(), "-1.7976931348623157e+308"},
        {Inf, "inf"},
        {-Inf, "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Shortest(c.Value), c.Text) << std::hexfloat << c.Value;
        if (std::isfinite(c.Value)) {
            ExpectReadsBack(c.Value);
        }
    }
}

// Significant digits of a text: those of its mantissa without the zeros before the first
// other digit and, in a whole number, after the last.
int SignificantDigits(const std::string& text) {
    std::string digits;
    for (const char c : text.substr(0, text.find('e'))) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        return 1;
    }
    const bool whole = text.find_first_of(".e") == std::string::npos;
    const std::size_t last = whole ? digits.find_last_not_of('0') : digits.size() - 1;
    return static_cast<int>(last - first + 1);
}

// Any bit pattern reads back, with an exponent where the 17-digit text has one; where a value
// needs all 17 digits the text is the 17-digit one.
TEST(ShortestDigits, RandomDoublesReadBackInTheSeventeenDigitLayout) {
    std::mt19937_64 random(7);
    int needingSeventeen = 0;
    for (int i = 0; i < 200000; ++i) {
        // Whole bit patterns cover subnormals and every exponent; data-like values with four
        // decimals the common case.
        const double value = i % 2 == 0
                                 ? std::bit_cast<double>(random())
                                 : static_cast<double>(static_cast<std::int64_t>(random() >> 30)) / 1e4;
        if (!std::isfinite(value)) {
            continue;
        }
        ExpectReadsBack(value);
        const std::string shortest = Shortest(value);
        const std::string seventeen = Seventeen(value);
        ASSERT_EQ(shortest.find('e') == std::string::npos, seventeen.find('e') == std::string::npos)
            << shortest << " " << seventeen;
        if (SignificantDigits(shortest) == 17) {
            ++needingSeventeen;
            ASSERT_EQ(shortest, seventeen);
        } else {
            ASSERT_LE(shortest.size(), seventeen.size()) << shortest << " " << seventeen;
        }
    }
    // Both kinds were met.
    EXPECT_GT(needingSeventeen, 1000);
}

} // namespace
} // namespace zeltrovan

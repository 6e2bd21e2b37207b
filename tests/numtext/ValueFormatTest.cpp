/*
 * Formats doubles through number patterns and compares the text, with tables for digit places,
 * rounding, signs, grouping and separators. ExpectFormats builds a TValueFormat from the pattern
 * of each case and passes the output marks separately, so one pattern can be shown with different
 * marks. Bad patterns fail at construction, before any value is formatted.
 */
#include "numtext/ValueFormat.h"

#include <gtest/gtest.h>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>

namespace zeltrovan {
namespace {

struct TFormatCase {
    const char* Pattern;
    double Value;
    const char* Expected;
};

// The marks apply to the output alone: patterns are written with '.' and ',' whatever is passed
// here.
void ExpectFormats(std::span<const TFormatCase> cases, char32_t decimal = U'.', char32_t thousands = U',') {
    for (const TFormatCase& c : cases) {
        EXPECT_EQ(TValueFormat(c.Pattern).Format(c.Value, decimal, thousands), c.Expected)
            << c.Pattern << " with " << c.Value;
    }
}

TEST(ValueFormat, DigitPlacesShowTheAlwaysAndTheSignificantDigits) {
    // A 0 place is always shown, a # place only when its digit is significant, so 1.5 keeps two
    // decimals as "1.50". With "#.##" the leading zero of 0.5 is dropped, yet 0 still gives "0"
    // and not an empty text.
    const TFormatCase cases[] = {
        {"#######0.00###", 0, "0.00"},
        {"#######0.00###", 1.5, "1.50"},
        {"#######0.00###", 1.23456, "1.23456"},
        {"#######0.00###", 1234567.891, "1234567.891"},
        {"#######0.00###", 123456789012.0, "123456789012.00"}, // more digits than places
        {"###0.00####", 3.1415926535, "3.141593"},
        {"###0.00###", 0.1 + 0.2, "0.30"},
        {"#,##0.###", 12, "12"},
        {"#,##0.###", 0.25, "0.25"},
        {"#.##", 0.5, ".5"},
        {"#.##", 0, "0"},
        {"000.0", 7, "007.0"},
    };
    ExpectFormats(cases);
}

TEST(ValueFormat, RoundsHalfAwayFromZeroOnFifteenDigits) {
    // 2.675 is stored as 2.67499999999999982, which would round to 2.67; its 15-digit form
    // 2.67500000000000 gives 2.68.
    const TFormatCase cases[] = {
        // The binary doubles lie just below the halves; their 15-digit forms are the halves.
        {"0.00", 2.675, "2.68"},
        {"#,##0.###", 1.0005, "1.001"},
        {"0.00", -2.675, "-2.68"},
        {"0.00", 0.125, "0.13"},
        {"0.00", 0.1249999, "0.12"},
        {"#######0.00###", 0.000005, "0.00001"},
        {"#######0.00###", 0.0000049, "0.00"},
        {"###0.00###", 9.999996, "10.00"}, // the carry adds an integer digit
        {"#,##0.###", 999.9996, "1,000"},  // and a digit group
        {"0", 0.5, "1"},
        {"0", 0.49, "0"},
    };
    ExpectFormats(cases);
}

TEST(ValueFormat, ZeroAfterRoundingHasNoSign) {
    // The sign is decided after rounding: at three decimals -0.0004 becomes 0 and loses it,
    // -0.0005 becomes -0.001 and keeps it.
    const TFormatCase cases[] = {
        {"#######0.00###", -0.0, "0.00"}, {"#######0.00###", -0.000004, "0.00"}, {"#,##0.###", -0.0004, "0"},
        {"#,##0.###", -0.0005, "-0.001"}, {"###0.00###", -1e-300, "0.00"},
    };
    ExpectFormats(cases);
}

TEST(ValueFormat, GroupsIntegerDigitsInThrees) {
    const TFormatCase cases[] = {
        {"#,##0.###", 999, "999"},
        {"#,##0.###", 1000, "1,000"},
        {"#,##0.###", 1234.5, "1,234.5"},
        {"#,##0.###", -1234567.25, "-1,234,567.25"},
        {"#,##0.###", 1e20, "100,000,000,000,000,000,000"},
        // Beyond 15 significant digits the places are zeros.
        {"#,##0.###", 123456789012345678.0, "123,456,789,012,346,000"},
        {"#######0.00###", 1e20, "100000000000000000000.00"},
    };
    ExpectFormats(cases);
}

TEST(ValueFormat, UsesTheGivenSeparatorsAsUtf8) {
    const TFormatCase cases[] = {
        {"#,##0.###", -1234.5678, "-1\u00A0234,568"},
        {"#######0.00###", 0.5, "0,50"},
        {"#,##0.###", 1234, "1\u00A0234"}, // no decimals: no decimal separator
    };
    ExpectFormats(cases, U',', U'\u00A0');
}

TEST(ValueFormat, NonFiniteValuesHaveWords) {
    const TValueFormat format("#,##0.###");
    EXPECT_EQ(format.Format(std::numeric_limits<double>::quiet_NaN(), U'.', U','), "NAN");
    EXPECT_EQ(format.Format(std::numeric_limits<double>::infinity(), U'.', U','), "INF");
    EXPECT_EQ(format.Format(-std::numeric_limits<double>::infinity(), U'.', U','), "-INF");
}

TEST(ValueFormat, ReportsItsLastDecimal) {
    // Both kinds of place after the point count: two 0 and three # make 5.
    EXPECT_EQ(TValueFormat("#######0.00###").MaxDecimals(), 5);
    EXPECT_EQ(TValueFormat("###0.00####").MaxDecimals(), 6);
    EXPECT_EQ(TValueFormat("#,##0.###").MaxDecimals(), 3);
    EXPECT_EQ(TValueFormat("#,##0").MaxDecimals(), 0);
}

TEST(ValueFormat, RejectsPatternsItCannotShow) {
    for (const char* pattern : {"", ",.", "0.0.0", "0.0,0", "0.00E+00", "$0.00", "0%"}) {
        // Braces matter: TValueFormat(pattern) as a statement would declare a variable named
        // pattern instead of constructing from it.
        EXPECT_THROW(TValueFormat{pattern}, std::invalid_argument) << '"' << pattern << '"';
    }
}

} // namespace
} // namespace zeltrovan

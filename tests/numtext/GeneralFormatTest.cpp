#include "numtext/GeneralFormat.h"

#include <gtest/gtest.h>
#include <limits>

namespace zeltrovan {
namespace {

struct TFormatCase {
    double Value;
    char Separator;
    const char* Expected;
};

const TFormatCase FormatCases[] = {
    // Zero of either sign is the one digit.
    {0.0, '.', "0"},
    {-0.0, ',', "0"},
    // Positional range, the separator as passed.
    {2.5, '.', "2.5"},
    {2.5, ',', "2,5"},
    {12.5, '.', "12.5"},
    {0.5, '.', "0.5"},
    {0.05, '.', "0.05"},
    {-0.05, ',', "-0,05"},
    {1, '.', "1"},
    {-2.5, '.', "-2.5"},
    {100, '.', "100"},
    {1234567.25, '.', "1234567.25"},
    {0.0001, '.', "0.0001"},
    {0.00012345, '.', "0.00012345"},
    {123456789012345.0, '.', "123456789012345"},
    {1.0 / 3, '.', "0.333333333333333"},
    {2.0 / 3, '.', "0.666666666666667"},
    {-1.0 / 3, ',', "-0,333333333333333"},
    // Fifteen digits: 0.1 + 0.2 is 0.30000000000000004 in binary.
    {0.1 + 0.2, '.', "0.3"},
    {3.14159265358979, '.', "3.14159265358979"},
    // Exponent form outside, no plus sign, no leading zeros in the exponent.
    {0.00001, '.', "1E-5"},
    {-0.00001, '.', "-1E-5"},
    {2.5e-7, '.', "2.5E-7"},
    {2.5e-7, ',', "2,5E-7"},
    {1e15, '.', "1E15"},
    {1.5e15, '.', "1.5E15"},
    {1e300, '.', "1E300"},
    {-1.25e-300, '.', "-1.25E-300"},
    {std::numeric_limits<double>::denorm_min(), '.', "4.94065645841247E-324"},
    {std::numeric_limits<double>::max(), '.', "1.79769313486232E308"},
    {123456789012345678.0, '.', "1.23456789012346E17"},
    // Values that round up to 10^15 take the exponent form too.
    {999999999999999.9, '.', "1E15"},
    {999999999999999.4, '.', "999999999999999"},
    {9.9999999999999995e-5, '.', "0.0001"},
    {0.000099999999999999, '.', "9.9999999999999E-5"},
    // The 16th digit decides after rounding to 18 digits: this double is
    // 1.2345678901230749957..., taken to 1.23456789012307500 first and then rounded up.
    {1.234567890123075, '.', "1.23456789012308"},
    {1.000000000000005, '.', "1.00000000000001"},
    // Digits 16 to 19 are 4987: 18 digits keep the 16th a 4, 17 would make it a 5.
    {3.494644894969285, '.', "3.49464489496928"},
    // Not reached from the series, whose values are finite, but defined all the same.
    {std::numeric_limits<double>::infinity(), '.', "INF"},
    {-std::numeric_limits<double>::infinity(), '.', "-INF"},
    {std::numeric_limits<double>::quiet_NaN(), '.', "NAN"},
};

TEST(GeneralFormatTest, WritesTheTableOfCases) {
    for (const TFormatCase& c : FormatCases) {
        EXPECT_EQ(FormatGeneral(c.Value, c.Separator), c.Expected) << "value " << c.Value;
    }
}

} // namespace
} // namespace zeltrovan

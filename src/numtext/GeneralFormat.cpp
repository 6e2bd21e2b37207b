/*
 * Writes a double as text with up to 15 significant digits, positionally or with an exponent.
 * FormatGeneral settles zero, NaN and infinity first, since RoundedDigits needs a finite non-zero
 * magnitude. The digits and decimal-point position it returns then decide the layout.
 */
#include "numtext/GeneralFormat.h"

#include "numtext/DigitRounding.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace zeltrovan {

namespace {

constexpr int FirstRoundingDigits = 18;
constexpr int SignificantDigits = 15;
// Decimal-point positions k (value = 0.d1d2... x 10^k) written positionally.
constexpr int SmallestPositional = -3;
constexpr int LargestPositional = 15;

struct TDecimalDigits {
    std::string Digits; // d1..dm, d1 non-zero, no trailing zeros
    int PointPosition = 0;
};

// The magnitude of a finite non-zero value rounded in the two steps.
TDecimalDigits RoundedDigits(double magnitude) {
    // d.ddddddddddddddddde-XXXX: 18 significant digits, correctly rounded, locale-free.
    char text[40];
    // The precision counts digits after the point, so 17 gives 18 in all.
    const auto written = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific,
                                       FirstRoundingDigits - 1);
    const std::string_view scientific(text, static_cast<std::size_t>(written.ptr - text));
    const std::size_t exponentAt = scientific.find('e');

    TDecimalDigits result;
    result.Digits.reserve(FirstRoundingDigits);
    for (const char c : scientific.substr(0, exponentAt)) {
        if (c != '.') {
            result.Digits.push_back(c);
        }
    }
    int exponent = 0;
    const std::string_view exponentText = scientific.substr(exponentAt + 1);
    // std::from_chars accepts a minus sign but no plus, so a plus is skipped.
    const char* exponentFirst = exponentText.data() + (exponentText.front() == '+' ? 1 : 0);
    std::from_chars(exponentFirst, exponentText.data() + exponentText.size(), exponent);
    result.PointPosition = exponent + 1;

    // A carry turns 999.9999999999999 into a 1 followed by zeros, and the point position goes from
    // 3 to 4.
    if (RoundDigitsHalfUp(result.Digits, SignificantDigits)) {
        ++result.PointPosition;
    }
    // The first digit is non-zero, so the search always finds one.
    const std::size_t last = result.Digits.find_last_not_of('0');
    result.Digits.resize(last + 1);
    return result;
}

} // namespace

std::string FormatGeneral(double value, char decimalSeparator) {
    // Negative zero also compares equal to 0 and loses its sign here.
    if (value == 0) {
        return "0";
    }
    if (std::isnan(value)) {
        return "NAN";
    }
    std::string text = std::signbit(value) ? "-" : "";
    if (std::isinf(value)) {
        return text + "INF";
    }

    const TDecimalDigits rounded = RoundedDigits(std::fabs(value));
    const std::string& digits = rounded.Digits;
    const int k = rounded.PointPosition;
    const auto m = static_cast<int>(digits.size());

    if (k >= SmallestPositional && k <= LargestPositional) {
        // 1234.5 has k = 4 and m = 5, giving 1234, the separator and 5; 1200 keeps digits 12 and
        // gets two zeros back.
        if (k >= 1) {
            const int whole = k < m ? k : m;
            text.append(digits, 0, static_cast<std::size_t>(whole));
            text.append(static_cast<std::size_t>(k - whole), '0');
            if (m > k) {
                text += decimalSeparator;
                text.append(digits, static_cast<std::size_t>(k));
            }
        } else {
            // For 0.00012, k is -3: three zeros go between the separator and 12.
            text += '0';
            text += decimalSeparator;
            text.append(static_cast<std::size_t>(-k), '0');
            text += digits;
        }
        return text;
    }

    // 0.000012 has k = -4 and becomes 1.2E-5; a positive exponent gets no plus sign, as in 1E15.
    text += digits.front();
    if (m > 1) {
        text += decimalSeparator;
        text.append(digits, 1);
    }
    text += 'E';
    const int exponent = k - 1;
    if (exponent < 0) {
        text += '-';
    }
    text += std::to_string(std::abs(exponent));
    return text;
}

} // namespace zeltrovan

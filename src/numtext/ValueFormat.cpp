/*
 * Parses a pattern once into digit counts and a grouping flag, then lays out each value as text
 * from them. Format turns the magnitude into 15 decimal digits and an exponent, rounds that digit
 * string to the decimals the pattern allows, and splits it into integer and fraction digits.
 * Padding, trimming, grouping and the sign follow, in that order. After the first conversion all
 * the work is on decimal digits, not on the binary value.
 */
#include "numtext/ValueFormat.h"

#include "numtext/DigitRounding.h"
#include "numtext/Utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace zeltrovan {

namespace {

// A double keeps any decimal of up to 15 significant digits, so 2.675, stored slightly low, comes
// back as 2675 and zeros.
constexpr int SignificantDigits = 15;

// The decimal digits of |value| correctly rounded to 15 significant digits; the first digit
// weighs 10^Exponent.
struct TDecimal {
    std::array<char, SignificantDigits> Digits{};
    int Exponent = 0;
};

TDecimal ToDecimal(double magnitude) {
    // "d.dddddddddddddde+XX": to_chars is locale-free and does not allocate.
    std::array<char, 40> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                      std::chars_format::scientific, SignificantDigits - 1);
    TDecimal decimal;
    decimal.Digits[0] = text[0];
    std::copy_n(text.begin() + 2, SignificantDigits - 1, decimal.Digits.begin() + 1);
    const char* exponentText = text.data() + SignificantDigits + 2; // after "d." digits and 'e'
    // from_chars accepts a minus sign but not a plus, so the plus is stepped over.
    if (*exponentText == '+') {
        ++exponentText;
    }
    std::from_chars(exponentText, result.ptr, decimal.Exponent);
    return decimal;
}

void GroupThousands(std::string& integerDigits, char32_t thousandsSeparator) {
    const std::string separator = EncodeUtf8(thousandsSeparator);
    // Works from the right, so an insertion does not shift the places still to come: 1234567 is
    // split at 4, then at 1. Stopping at 0 avoids a leading separator, and the signed index lets
    // short numbers start at or below 0.
    for (auto at = static_cast<std::ptrdiff_t>(integerDigits.size()) - 3; at > 0; at -= 3) {
        integerDigits.insert(static_cast<std::size_t>(at), separator);
    }
}

} // namespace

TValueFormat::TValueFormat(std::string_view pattern) {
    bool inFraction = false;
    bool zeroSeen = false;
    int places = 0;
    for (const char c : pattern) {
        switch (c) {
        case '#':
        case '0':
            ++places;
            if (inFraction) {
                ++FMaxDecimals;
                if (c == '0') {
                    // A '0' also makes the '#' places before it compulsory: ".#0" always shows two
                    // decimals.
                    FMinDecimals = FMaxDecimals;
                }
            } else {
                // From the first '0' on, each integer place counts as compulsory, even a '#'.
                zeroSeen = zeroSeen || c == '0';
                FMinIntegerDigits += zeroSeen ? 1 : 0;
            }
            break;
        case ',':
            if (inFraction) {
                throw std::invalid_argument("digit grouping after the decimal point in a value format");
            }
            FGrouping = true;
            break;
        case '.':
            if (inFraction) {
                throw std::invalid_argument("a second decimal point in a value format");
            }
            inFraction = true;
            break;
        default:
            throw std::invalid_argument("an unsupported character in a value format");
        }
    }
    if (places == 0) {
        throw std::invalid_argument("a value format without digit places");
    }
}

std::string TValueFormat::Format(double value, char32_t decimalSeparator, char32_t thousandsSeparator) const {
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }

    const TDecimal decimal = ToDecimal(std::fabs(value));
    int exponent = decimal.Exponent;
    // The digits weighing at least 10^-FMaxDecimals, rounded half away from zero on the next one.
    const int keep = exponent + FMaxDecimals + 1;
    std::string kept;
    // A negative keep means the value is below a tenth of the last decimal shown, so kept stays
    // empty and counts as zero. At keep 0 the first digit alone decides: 0.006 with two decimals
    // has exponent -3 and rounds on its 6.
    if (keep >= 0) {
        kept.assign(decimal.Digits.begin(), decimal.Digits.end());
        if (RoundDigitsHalfUp(kept, static_cast<std::size_t>(keep))) {
            // The carry went past the first digit, as when 9.996 with two decimals becomes 10.00,
            // so the leading digit weighs ten times more.
            ++exponent;
        }
    }
    // kept[j] now weighs 10^(exponent - j); every digit past the end is zero.
    const auto digitAt = [&](int j) {
        return j >= 0 && j < static_cast<int>(kept.size()) ? kept[static_cast<std::size_t>(j)] : '0';
    };
    const bool isZero = std::all_of(kept.begin(), kept.end(), [](char d) { return d == '0'; });

    std::string integerDigits;
    // Zero has exponent 0 and would otherwise add a digit the pattern did not ask for: "#.00"
    // shows it as ".00".
    if (!isZero) {
        for (int j = 0; j <= exponent; ++j) {
            integerDigits.push_back(digitAt(j));
        }
    }
    if (static_cast<int>(integerDigits.size()) < FMinIntegerDigits) {
        integerDigits.insert(0, static_cast<std::size_t>(FMinIntegerDigits) - integerDigits.size(), '0');
    }

    std::string fractionDigits;
    for (int f = 1; f <= FMaxDecimals; ++f) {
        // The index is negative for the zeros after the point: 0.05 has exponent -2, so f = 1
        // gives '0' and f = 2 gives '5'.
        fractionDigits.push_back(digitAt(exponent + f));
    }
    while (static_cast<int>(fractionDigits.size()) > FMinDecimals && fractionDigits.back() == '0') {
        fractionDigits.pop_back();
    }

    if (integerDigits.empty() && fractionDigits.empty()) {
        integerDigits = "0";
    }
    if (FGrouping) {
        // Grouping comes after the padding so that added zeros are grouped too: 12 under "0,000"
        // gives "0,012" with a comma as separator.
        GroupThousands(integerDigits, thousandsSeparator);
    }

    std::string text;
    if (value < 0 && !isZero) {
        text.push_back('-');
    }
    text += integerDigits;
    if (!fractionDigits.empty()) {
        text += EncodeUtf8(decimalSeparator);
        text += fractionDigits;
    }
    return text;
}

} // namespace zeltrovan

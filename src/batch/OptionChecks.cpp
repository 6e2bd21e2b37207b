/*
 * Tests single option values and words the problem, with an empty string for a value that may go
 * on; nothing is stored or changed.
 */
#include "batch/OptionChecks.h"

#include "batch/BatchTexts.h"
#include "numtext/NumberText.h"

#include <cmath>

namespace zeltrovan::batch {

bool PeriodWithinBounds(double period) noexcept {
    const double magnitude = std::fabs(period);
    // A NaN fails both comparisons and an infinity the second, so neither passes.
    return magnitude >= SmallestPeriod && magnitude <= LargestPeriod;
}

std::string CentralPeriodProblem(std::string_view text, char decimalSeparator, bool given) {
    const TParsed<double> period = ParseFraction(text, decimalSeparator);
    // A number too large or small for double to hold gets the same message as one that was read
    // but lies beyond the bounds.
    if (period.Error == TParseError::OutOfRange || (period && !PeriodWithinBounds(period.Value))) {
        return texts::CentralPeriodOutOfBounds(text, PeriodBoundsText);
    }
    if (!period && given) {
        return texts::CentralPeriodNotANumber(text, decimalSeparator);
    }
    return {};
}

std::string SkipProblem(std::string_view text) {
    const TParsed<std::int32_t> skip = ParseWholeNumber(text);
    if (!skip) {
        return texts::SkipNotWhole(text);
    }
    return skip.Value < 0 ? texts::SkipNegative(text) : std::string();
}

std::string DelimiterProblem(char delimiter, char decimalSeparator) {
    if (delimiter == '\n' || delimiter == '\r') {
        return std::string(texts::DelimiterEndsLines);
    }
    // Comes before the search below, which also holds '.': with '.' as both delimiter and
    // separator, the message names the clash between the two options.
    if (delimiter == decimalSeparator) {
        return texts::DelimiterIsDecimalSeparator(delimiter);
    }
    // What the fractional fields read besides the separator: digits, signs, point, exponent.
    if (std::string_view("0123456789+-.eE").find(delimiter) != std::string_view::npos) {
        return texts::DelimiterInNumbers(delimiter);
    }
    return {};
}

} // namespace zeltrovan::batch

/*
 * Rounds a decimal digit string in place, carrying through nines.
 */
#include "numtext/DigitRounding.h"

namespace zeltrovan {

bool RoundDigitsHalfUp(std::string& digits, std::size_t keep) {
    const bool roundUp = keep < digits.size() && digits[keep] >= '5';
    digits.resize(keep, '0');
    if (!roundUp) {
        return false;
    }
    // With keep 2, "996" is cut to "99", becomes "00", then "100".
    std::size_t i = keep;
    while (i > 0 && digits[i - 1] == '9') {
        digits[--i] = '0';
    }
    if (i == 0) {
        digits.insert(digits.begin(), '1');
        return true;
    }
    ++digits[i - 1];
    return false;
}

} // namespace zeltrovan

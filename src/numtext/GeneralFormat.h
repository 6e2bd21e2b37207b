#pragma once

#include <string>

namespace zeltrovan {

// The general number-to-text format of the message boxes: 15 significant digits (the
// magnitude is first rounded to 18 digits, then the 16th digit rounds the 15th), trailing
// zeros dropped; positional for 0.0001 <= |value| < 10^15 (after rounding), exponent form
// such as 1E-5 or 2.5E-7 outside; zero of either sign as "0". No grouping, no plus sign.
std::string FormatGeneral(double value, char decimalSeparator);

} // namespace zeltrovan

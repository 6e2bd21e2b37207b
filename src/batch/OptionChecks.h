#pragma once

#include <string>
#include <string_view>

namespace zeltrovan::batch {

// Checks of option values that would otherwise be taken and fail later in every file's chain:
// each gives the problem as one sentence, or an empty text for a value that may go on.

// A period's magnitude must lie within the square root of the range of double, about
// 1.3e154 down to 1.5e-154, with a margin: the scan divides the times by the period for the
// sine's argument and multiplies the best sum by the period for the amplitude, so a period
// beyond these bounds overflows (or loses every digit) with data of any ordinary magnitude
// (a central period of 1e300 overflowed on the example file). Within them the arithmetic
// stays finite; whether the bars mean anything still depends on the data's span.
inline constexpr double SmallestPeriod = 1e-150;
inline constexpr double LargestPeriod = 1e150;
inline constexpr std::string_view PeriodBoundsText = "1e-150 to 1e150";
bool PeriodWithinBounds(double period) noexcept;

// --period as the spectrum action reads it: zero or a magnitude out of bounds is refused; a
// negative period is allowed, as in the window. A text that does not read as a number is
// refused when given, and the default one left to the action, which shows the window's
// message where the decimal separator does not fit it.
std::string CentralPeriodProblem(std::string_view text, char decimalSeparator, bool given);

// --skip must be the whole number the reading converts, or every file fails, and not below 0,
// which the reading would take as 0.
std::string SkipProblem(std::string_view text);

// A field delimiter that a number or a line may hold would split them.
std::string DelimiterProblem(char delimiter, char decimalSeparator);

} // namespace zeltrovan::batch

#pragma once

#include <string>
#include <string_view>

namespace zeltrovan {

// An axis value-format pattern such as "#######0.00###" or "#,##0.###": '0' is a digit that is
// always shown, '#' a digit shown only when significant, '.' the place of the decimal
// separator, and a ',' anywhere before it asks for groups of three integer digits.
//
// Values are rounded half away from zero on their 15-significant-digit decimal form, so a
// label shows what the number reads as (2.675 with two decimals is "2.68"), and a value that
// rounds to zero is shown without a sign.
class TValueFormat {
  public:
    // Throws std::invalid_argument for any other character, a second '.', a ',' after the '.',
    // or a pattern with no digit place at all.
    explicit TValueFormat(std::string_view pattern);

    // UTF-8 text; the separators may be any Unicode characters (a no-break space groups
    // thousands in many regions). Not-a-number and infinities come out as "NAN", "INF", "-INF".
    std::string Format(double value, char32_t decimalSeparator, char32_t thousandsSeparator) const;

    int MaxDecimals() const noexcept { return FMaxDecimals; }

  private:
    int FMinIntegerDigits = 0;
    int FMinDecimals = 0;
    int FMaxDecimals = 0;
    bool FGrouping = false;
};

} // namespace zeltrovan

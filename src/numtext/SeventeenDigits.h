#pragma once

namespace zeltrovan {

// The longest text PutSeventeenDigits writes: "-1.2345678901234567e-308".
inline constexpr int SeventeenDigitsMaxLength = 24;

// Writes value at `at` exactly as C's printf "%.17g" does in the C locale (17 significant
// digits, rounded half to even; trailing zeros dropped) and returns the end. Needs room for
// SeventeenDigitsMaxLength characters.
char* PutSeventeenDigits(char* at, double value) noexcept;

} // namespace zeltrovan

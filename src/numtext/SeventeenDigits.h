#pragma once

namespace zeltrovan {

// The longest text PutSeventeenDigits writes: "-1.2345678901234567e-308".
inline constexpr int SeventeenDigitsMaxLength = 24;
// The room PutSeventeenDigits needs at `at`: it writes in whole words and may leave bytes
// beyond the end it returns (never beyond this room).
inline constexpr int SeventeenDigitsRoom = 40;

// Writes value at `at` exactly as C's printf "%.17g" does in the C locale (17 significant
// digits, rounded half to even; trailing zeros dropped) and returns the end.
char* PutSeventeenDigits(char* at, double value) noexcept;

} // namespace zeltrovan

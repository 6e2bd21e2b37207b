#pragma once

namespace zeltrovan {

// The longest text PutShortestDigits writes: "-2.2250738585072014e-308".
inline constexpr int ShortestDigitsMaxLength = 24;
// The room PutShortestDigits needs at `at`.
inline constexpr int ShortestDigitsRoom = 40;

// Writes value at `at` with the fewest significant digits that read back to the same double
// (0.82, not 0.81999999999999995) and returns the end. The layout is printf's "%.17g" with
// those digits: a plain decimal from 1e-4 up to below 1e17, an exponent of at least two
// digits outside it; "inf", "-inf" and "nan" as std::to_chars writes them.
char* PutShortestDigits(char* at, double value) noexcept;

} // namespace zeltrovan

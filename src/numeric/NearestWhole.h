#pragma once

#include <cmath>
#include <limits>

namespace zeltrovan {

// The nearest whole number to x, for |x| < 2^51, without a library call.
inline double NearestWhole(double x) noexcept {
    constexpr double Magic = 6755399441055744.0; // 1.5 * 2^52
    return (x + Magic) - Magic;
}

namespace detail {
constexpr long double PowerOfTwo(int exponent) {
    long double value = 1;
    for (int e = 0; e < exponent; ++e) {
        value *= 2;
    }
    return value;
}
} // namespace detail

// Adding and subtracting 1.5 2^(digits - 1) rounds an extended value below 2^(digits - 2) to a
// whole number in the current (nearest) rounding, several times faster than nearbyint on
// x87; the width comes from the type, so it holds for aarch64's quad as well.
inline constexpr long double ExtendedRoundingShift =
    1.5L * detail::PowerOfTwo(std::numeric_limits<long double>::digits - 1);

// The nearest whole number to x, halves to even, as nearbyint gives it in the default rounding.
inline long double NearestWholeExtended(long double x) noexcept {
    if (!(std::fabs(x) < ExtendedRoundingShift / 8)) {
        return std::nearbyint(x);
    }
    return (x + ExtendedRoundingShift) - ExtendedRoundingShift;
}

} // namespace zeltrovan

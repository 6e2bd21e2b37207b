#pragma once

#include <cmath>

namespace zeltrovan {

// The extended-precision sine of the processor, whose instruction leaves arguments of
// magnitude 2^63 or more unreduced: such an argument gives 0. NaN stays NaN.
inline long double ProcessorSine(long double argument) {
    constexpr long double Unreduced = 0x1p63L;
    return std::fabs(argument) >= Unreduced ? 0.0L : std::sin(argument);
}

// static_cast<double>(ProcessorSine(argument)), always the same double, several times faster
// for the arguments a bar's amplitude takes: the library reduces every argument beyond pi / 4
// by a multiple-precision routine.
double ProcessorSineAsDouble(long double argument);

} // namespace zeltrovan

#include "analysis/ProcessorSine.h"

#include "numeric/Turns.h"

#include <limits>

namespace zeltrovan {

namespace {

constexpr long double TwoOverPi = 4 * InverseTwoPiExtended;
// Arguments reduced here: their quadrant counts stay far below 2^32.
constexpr long double ReducedBelow = 0x1p30L;

} // namespace

double ProcessorSineAsDouble(long double argument) {
    const long double magnitude = std::fabs(argument);
    if (!(magnitude < ReducedBelow)) {
        return static_cast<double>(ProcessorSine(argument));
    }
    const long double quadrants = NearestWholeExtended(magnitude * TwoOverPi);
    // In quarter turns: the reduction of four times the angle by whole turns, scaled by a power
    // of two and so rounded alike, is four times the reduction by quadrants.
    const long double reduced = LessTurnsFinely(4 * magnitude, quadrants) / 4;
    const auto quadrant = static_cast<unsigned>(quadrants) & 3U;
    long double sine = (quadrant & 1U) != 0 ? std::cos(reduced) : std::sin(reduced);
    if (((quadrant & 2U) != 0) != std::signbit(argument)) {
        sine = -sine;
    }
    // This sine and the library's are each a few units in the last extended place from the
    // true one (the reduction adds its rounding, and 2^-128 a quadrant); unless that distance
    // could straddle a point where the rounding to double changes, they round alike.
    const auto rounded = static_cast<double>(sine);
    constexpr long double Epsilon = std::numeric_limits<long double>::epsilon();
    const long double doubt = 8 * Epsilon * (std::fabs(reduced) + std::fabs(sine)) + quadrants * 0x1p-126L;
    const long double up = std::nextafter(rounded, 2.0) - static_cast<long double>(rounded);
    const long double down = static_cast<long double>(rounded) - std::nextafter(rounded, -2.0);
    const long double fromMidpoint =
        std::fmin(rounded + up / 2 - sine, sine - (static_cast<long double>(rounded) - down / 2));
    if (fromMidpoint > doubt) {
        return rounded;
    }
    return static_cast<double>(ProcessorSine(argument));
}

} // namespace zeltrovan

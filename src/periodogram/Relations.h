#pragma once

#include <span>
#include <string>

namespace zeltrovan {

// How a component's frequency relates to the ones found before it (earlier[0] is f1): "2f1"
// for a harmonic m f_i (m from 2 to MostRelatedHarmonic), "f1+f2" or "f2-f1" for a sum or
// difference of two, where one of them lies within width (a peak's width, 1 / span) of the
// frequency; harmonics before sums, the earliest component's first (4f1 rather than 2f2 where
// f2 is 2f1) and of those the lowest order. Empty when none does.
inline constexpr unsigned MostRelatedHarmonic = 10;
std::string FrequencyRelation(std::span<const double> earlier, double frequency, double width);

} // namespace zeltrovan

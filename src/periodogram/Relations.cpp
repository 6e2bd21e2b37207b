/*
 * Names a frequency after earlier ones by trying multiples first and pairs only when no multiple
 * fits, returning at the first match.
 */
#include "periodogram/Relations.h"

#include <cmath>

namespace zeltrovan {

namespace {

std::string Name(std::size_t i) {
    return "f" + std::to_string(i + 1);
}

} // namespace

std::string FrequencyRelation(std::span<const double> earlier, double frequency, double width) {
    // The bound is inclusive, and width is in the same unit as the frequencies.
    const auto near = [&](double candidate) { return std::fabs(candidate - frequency) <= width; };
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        for (unsigned m = 2; m <= MostRelatedHarmonic; ++m) {
            if (near(m * earlier[i])) {
                return std::to_string(m) + Name(i);
            }
        }
    }
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        for (std::size_t j = i + 1; j < earlier.size(); ++j) {
            if (near(earlier[i] + earlier[j])) {
                return Name(i) + "+" + Name(j);
            }
            // The higher frequency is named first so that the printed difference is positive: 3
            // and 5 matching 2 give "f2-f1".
            const bool jHigher = earlier[j] > earlier[i];
            if (near(std::fabs(earlier[j] - earlier[i]))) {
                return jHigher ? Name(j) + "-" + Name(i) : Name(i) + "-" + Name(j);
            }
        }
    }
    return {};
}

} // namespace zeltrovan

#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace zeltrovan::testing {

// How readings fall in time on the axes scans meet.
enum class TGaps { Even, Jittered, Exponential, NightRuns };

// count increasing times from start, `step` apart on average: evenly, jittered by up to a
// fifth of a step either way, with exponential gaps, or in runs of 50 readings `step` apart
// with 400 steps between the runs (nights at a telescope).
inline std::vector<double> GappedTimes(TGaps gaps, double start, double step, std::size_t count,
                                       std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    std::exponential_distribution<double> exponential(1 / step);
    std::vector<double> times;
    double t = start;
    for (std::size_t j = 0; j < count; ++j) {
        switch (gaps) {
        case TGaps::Even:
            t = start + static_cast<double>(j) * step;
            break;
        case TGaps::Jittered:
            t = start + (static_cast<double>(j) + jitter(random)) * step;
            break;
        case TGaps::Exponential:
            t += exponential(random);
            break;
        case TGaps::NightRuns:
            t += j % 50 == 0 && j > 0 ? 400 * step : step;
            break;
        }
        times.push_back(t);
    }
    return times;
}

} // namespace zeltrovan::testing

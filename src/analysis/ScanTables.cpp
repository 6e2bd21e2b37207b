#include "analysis/ScanTables.h"

#include <iterator>

namespace zeltrovan {

namespace {

constexpr std::size_t CentralIndex = 10;

// Written out as decimals, so each is the decimal value to the last bit of its mantissa.
constexpr long double PeriodFactors[] = {
    0.80L, 0.82L, 0.84L, 0.86L, 0.88L, 0.90L, 0.92L, 0.94L, 0.96L, 0.98L, 1.00L,
    1.02L, 1.04L, 1.06L, 1.08L, 1.10L, 1.12L, 1.14L, 1.16L, 1.18L, 1.20L,
};
static_assert(std::size(PeriodFactors) == TrialPeriodCount, "one factor for every trial period");
static_assert(PeriodFactors[CentralIndex] == 1, "the central period is P itself");
// Steps of 0.02 from 0.80: a factor typed twice or left out breaks the run.
static_assert(
    [] {
        for (std::size_t k = 0; k < TrialPeriodCount; ++k) {
            const long double step = PeriodFactors[k] - (0.80L + 0.02L * static_cast<long double>(k));
            if (step > 1e-15L || step < -1e-15L) {
                return false;
            }
        }
        return true;
    }(),
    "factors 0.80, 0.82, ..., 1.20");

} // namespace

TTrialPeriods MakeTrialPeriods(double centralPeriod) {
    TTrialPeriods periods{};
    for (std::size_t k = 0; k < TrialPeriodCount; ++k) {
        periods[k] = static_cast<double>(centralPeriod * PeriodFactors[k]);
    }
    periods[CentralIndex] = centralPeriod;
    return periods;
}

} // namespace zeltrovan

#include "analysis/ScanTables.h"

namespace zeltrovan {

namespace {

constexpr std::size_t CentralIndex = 10;

constexpr std::array<long double, TrialPeriodCount> PeriodFactors = {
    0.80L, 0.82L, 0.84L, 0.86L, 0.88L, 0.90L, 0.92L, 0.94L, 0.96L, 0.98L, 1.00L,
    1.02L, 1.04L, 1.06L, 1.08L, 1.10L, 1.12L, 1.14L, 1.16L, 1.18L, 1.20L,
};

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

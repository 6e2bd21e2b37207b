#pragma once

#include <array>
#include <cstddef>

namespace zeltrovan {

inline constexpr std::size_t TrialPeriodCount = 21;
inline constexpr std::size_t PhaseCount = 8;

// The scan takes pi, 2 pi and 4 pi as these short decimals, not at full precision: its printed
// spectra are those of these truncated values, so they are not the true constants (which
// numeric/Turns.h holds) and must stay as written.
inline constexpr long double ScanPi = 3.14159L;
inline constexpr long double ScanTwoPi = 6.28318L;
inline constexpr long double ScanFourPi = 12.56636L;

// The trial phases (j - 1) * 3.14159 / 4, j = 1..8, as written decimals.
inline constexpr std::array ScanPhases = {
    0.0, 0.7853975, 1.570795, 2.3561925, 3.14159, 3.9269875, 4.712385, 5.4977825,
};
static_assert(ScanPhases.size() == PhaseCount, "one phase for every column of sums");

// Trial periods T[1..21] held at indices 0..20.
using TTrialPeriods = std::array<double, TrialPeriodCount>;

// P times 0.80, 0.82, ..., 1.20 (factors in extended precision, products rounded to double);
// the central one is P itself. A product too large for a double raises the overflow flag.
TTrialPeriods MakeTrialPeriods(double centralPeriod);

// Correlation sums S[k][j] of one scan, k and j counted from 0.
using TPhaseSums = std::array<double, PhaseCount>;
using TCorrelationSums = std::array<TPhaseSums, TrialPeriodCount>;

// The intervals a scan uses: interval i runs from time i to time i + 1 and carries the
// residual i + 1, so it needs both the point and the residual.
constexpr std::size_t ScanIntervalCount(std::size_t points, std::size_t residuals) noexcept {
    const std::size_t usable = points < residuals ? points : residuals;
    return usable < 2 ? 0 : usable - 1;
}

} // namespace zeltrovan

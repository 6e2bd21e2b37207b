#pragma once

#include "analysis/ScanKernelTable.h"
#include "analysis/ScanTables.h"

#include <optional>
#include <span>

namespace zeltrovan {

// Intervals summed into one partial result; fixed, so the order of additions is too.
inline constexpr std::size_t ScanChunkIntervals = 8192;

// The CPUs this process may use, but never more threads than chunks of intervals: a single
// chunk runs on this thread, and from two chunks on threads were measured to pay.
unsigned ScanThreadCount(std::size_t intervals) noexcept;
// The same for a given number of usable CPUs, for tests.
unsigned ScanThreadCount(std::size_t intervals, unsigned cpus) noexcept;

// The correlation sums through sin(a + phase) = sin a cos phase + cos a sin phase: per
// interval and trial period one vectorised sine-cosine pair in double precision carries all
// eight phases. The intervals are summed in fixed chunks combined in order, so the result
// does not depend on the number of threads, which are joined before this returns.
//
// nullopt when the series or the periods lie outside the range where this agrees with the
// literal evaluation and that raises no fault: a zero period, sine arguments of 2^50 or more,
// non-finite values, or weights near the limit of the double range. Floating-point flags
// raised here carry no meaning; the caller clears them before its next guarded step.
std::optional<TCorrelationSums> FastCorrelationSums(std::span<const double> times,
                                                    std::span<const double> residuals,
                                                    const TTrialPeriods& periods, unsigned threads,
                                                    const TScanKernel& kernel);

// The fast evaluation where it applies, the literal one (with its fault points) elsewhere.
TCorrelationSums CorrelationSums(std::span<const double> times, std::span<const double> residuals,
                                 const TTrialPeriods& periods);

} // namespace zeltrovan

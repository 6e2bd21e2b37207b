#pragma once

#include "model/TrialGrid.h"
#include "periodogram/ScanMethod.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace zeltrovan {

// Phase dispersion minimization (Stellingwerf 1978): Bins bins across the phase, each set of
// them taken Covers times, each cover shifted by 1 / (Bins Covers).
struct TPhaseDispersionOptions {
    std::size_t Bins = 10;
    std::size_t Covers = 2;
};

// theta = s^2 / sigma^2 at each grid point: s^2 the pooled variance within the bins of every
// cover, sum_j (n_j - 1) s_j^2 / (sum_j n_j - M) over the M bins that hold two points or more,
// sigma^2 the values' sample variance. A period the values repeat at has theta well below 1;
// 1 where no bin holds two points or the values are all equal. On up to `threads` threads
// (0: every usable CPU), the same whatever the threads.
std::vector<double> PhaseDispersion(std::span<const double> times, std::span<const double> values,
                                    const TTrialGrid& grid, const TPhaseDispersionOptions& options,
                                    unsigned threads);

// The significance of theta at one period as Stellingwerf gives it: the probability that the
// F-distribution with sum_j n_j - M and N - 1 degrees of freedom is at most theta, small for a
// real period. 1 where theta has no degrees of freedom.
double PhaseDispersionSignificance(std::span<const double> times, std::span<const double> values,
                                   double period, const TPhaseDispersionOptions& options);

// theta as a scan method: on one series' times and grid (which outlive the scanner) for any
// values, a spectrum whose power is 1 - theta (the share of the variance the folding explains),
// so that the best score is the lowest theta; the bootstrap's draws scan through it. theta
// takes no weights.
class TPhaseDispersionMethod final : public TScanMethod {
  public:
    explicit TPhaseDispersionMethod(const TPhaseDispersionOptions& options) : FOptions(options) {}
    std::unique_ptr<TScanner> Prepare(std::span<const double> times, std::span<const double> weights,
                                      const TTrialGrid& grid, unsigned threads) const override;
    bool HasPower() const override { return true; }

  private:
    TPhaseDispersionOptions FOptions;
};

} // namespace zeltrovan

#pragma once

#include "model/TrialGrid.h"

#include <complex>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace zeltrovan {

// The sums out[k] = sum_j c_j exp(i omega_k (t_j - epoch)) over a grid's angular frequencies
// omega_k, for real coefficients c: a plan fixes the times, the frequencies and what can be
// computed from them once; Execute runs on coefficients many times (the Lomb–Scargle's two
// weight sums, the bootstrap's permutations, the prewhitening rounds). The sum for each k runs
// over j in one fixed order, so the result does not depend on threads. Execute may be called
// from several threads at once.
class TTrigSumPlan {
  public:
    virtual ~TTrigSumPlan() = default;
    virtual std::vector<std::complex<double>> Execute(std::span<const double> c, unsigned threads) const = 0;
    // The plan for twice these frequencies (the Lomb–Scargle's 2 omega), taking from this one
    // what serves both, as the placement of the times; this plan must outlive it.
    virtual std::unique_ptr<TTrigSumPlan> Doubled() const = 0;
    // The plan for `multiple` times these frequencies (a many-term fit's harmonics), at the
    // plain plan's accuracy, sharing the placement as Doubled does.
    virtual std::unique_ptr<TTrigSumPlan> Multiple(unsigned multiple) const = 0;
    // The sums of several coefficient vectors, for plans that share work between them.
    virtual std::vector<std::vector<std::complex<double>>>
    ExecuteTogether(std::span<const std::span<const double>> c, unsigned threads) const;

    // Sums handed on rather than kept: take(first, sums) gets those of k = first .. first +
    // sums.size() - 1, on several threads at once for parts that never overlap.
    using TSumSink = std::function<void(std::size_t first, std::span<const std::complex<double>> sums)>;
    // The sums of each coefficient vector to take[s], every sum of a vector before any of the
    // next; the transform's plan keeps none of them at once, the others make them whole first.
    virtual void ExecuteInto(std::span<const std::span<const double>> c, std::span<const TSumSink> take,
                             unsigned threads) const;
};

// The plan for the grid's frequencies, every phase reduced by 2 pi in extended precision. A
// small grid (up to 2^16 frequencies times points) keeps a table of every term; a larger even
// grid's sums come from the non-uniform transform (src/nufft), within about 1e-13 of the largest
// (1e-11 for its doubled plan, whose errors weigh less in the Lomb–Scargle power); larger listed
// grids take every term from its own sine and sum in extended precision. The times must outlive
// the plan.
std::unique_ptr<TTrigSumPlan> PlanGridSums(std::span<const double> t, const TTrialGrid& grid,
                                           long double epoch);

// The midpoint of the times' range in extended precision: the epoch that keeps |t - epoch|
// smallest, so the phases lose least to the frequency's rounding.
long double MidTime(std::span<const double> t);

} // namespace zeltrovan

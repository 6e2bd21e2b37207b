#include "periodogram/TrigSums.h"

#include "nufft/NufftPlan.h"
#include "periodogram/Parts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

namespace zeltrovan {

namespace {

constexpr long double TwoPi = 2 * std::numbers::pi_v<long double>;

// The transform's accuracy: its error stays near this share of the largest sum, so the powers
// keep nine digits of the largest also where D is small, at the lowest frequencies.
constexpr double TransformTolerance = 1e-13;

// The angle reduced to [-pi, pi] in extended precision before it is rounded to a double.
double ReducedAngle(long double angle) {
    return static_cast<double>(angle - TwoPi * std::nearbyint(angle / TwoPi));
}

// The even grid's sums through the non-uniform transform. The transform fixes its threads in
// its plan, so a plan is made for each thread count Execute is asked for (the bootstrap asks
// for one thread a permutation, the scans for all) and kept.
class TTransformPlan final : public TTrigSumPlan {
  public:
    TTransformPlan(std::span<const double> t, long double omega0, long double domega, std::size_t count,
                   long double epoch)
        : FTimes(t), FOmega0(omega0), FDomega(domega), FCount(count), FEpoch(epoch) {}

    std::vector<std::complex<double>> Execute(std::span<const double> c, unsigned threads) const override {
        const std::vector<std::complex<double>> strengths(c.begin(), c.end());
        return For(threads).Execute(FTimes, strengths);
    }

  private:
    const TEvenGridPlan& For(unsigned threads) const {
        const std::lock_guard lock(FPlansLock);
        std::unique_ptr<TEvenGridPlan>& plan = FPlans[threads];
        if (!plan) {
            plan = std::make_unique<TEvenGridPlan>(FOmega0, FDomega, FCount, FEpoch, TransformTolerance,
                                                   threads);
        }
        return *plan;
    }

    std::span<const double> FTimes;
    long double FOmega0, FDomega;
    std::size_t FCount;
    long double FEpoch;
    mutable std::mutex FPlansLock;
    mutable std::map<unsigned, std::unique_ptr<TEvenGridPlan>> FPlans;
};

class TListedPlan final : public TTrigSumPlan {
  public:
    TListedPlan(std::span<const double> t, std::vector<long double> omegas, long double epoch)
        : FTimes(t), FOmegas(std::move(omegas)), FEpoch(epoch) {}

    std::vector<std::complex<double>> Execute(std::span<const double> c, unsigned threads) const override {
        std::vector<std::complex<double>> out(FOmegas.size());
        ForEachIndex(FOmegas.size(), threads, [&](std::size_t k) {
            long double re = 0;
            long double im = 0;
            for (std::size_t j = 0; j < FTimes.size(); ++j) {
                const double phase = ReducedAngle(FOmegas[k] * (FTimes[j] - FEpoch));
                re += c[j] * static_cast<long double>(std::cos(phase));
                im += c[j] * static_cast<long double>(std::sin(phase));
            }
            out[k] = {static_cast<double>(re), static_cast<double>(im)};
        });
        return out;
    }

  private:
    std::span<const double> FTimes;
    std::vector<long double> FOmegas;
    long double FEpoch;
};

} // namespace

long double MidTime(std::span<const double> t) {
    if (t.empty()) {
        return 0;
    }
    const auto [lowest, highest] = std::minmax_element(t.begin(), t.end());
    return (static_cast<long double>(*lowest) + *highest) / 2;
}

std::unique_ptr<TTrigSumPlan> PlanGridSums(std::span<const double> t, const TFrequencyGrid& grid,
                                           int multiple, long double epoch) {
    const long double scale = TwoPi * multiple;
    if (grid.Even) {
        return std::make_unique<TTransformPlan>(t, scale * grid.First, scale * grid.Step,
                                                grid.Frequencies.size(), epoch);
    }
    std::vector<long double> omegas(grid.Frequencies.size());
    std::transform(grid.Frequencies.begin(), grid.Frequencies.end(), omegas.begin(),
                   [&](double f) { return scale * f; });
    return std::make_unique<TListedPlan>(t, std::move(omegas), epoch);
}

} // namespace zeltrovan

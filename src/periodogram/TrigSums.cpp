#include "periodogram/TrigSums.h"

#include "nufft/NufftPlan.h"
#include "numeric/Turns.h"
#include "periodogram/Parts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace zeltrovan {

namespace {

// Up to this many terms (frequencies times points; 16 bytes each) the plan keeps every
// exp(i omega_k tau_j) and Execute is a product of that table with the coefficients: cheaper
// than the transform's per-point work for the small grids the bootstrap repeats.
constexpr std::size_t TableTerms = std::size_t{1} << 16;
// Independent partial sums the compiler can keep in vector registers.
constexpr std::size_t Lanes = 8;
// Sums a thread hands on at least, where the plan made them whole: each costs its taker some
// tens of nanoseconds in extended precision.
constexpr std::size_t SinkBlock = std::size_t{1} << 14;

// The transform's accuracy: its error stays near this share of the largest sum, so the powers
// keep nine digits of the largest also where D is small, at the lowest frequencies.
constexpr double TransformTolerance = 1e-13;
// The doubled frequencies' sums enter the power as C2 / 2 where the single ones enter as C^2,
// about 2 C dC, and so at a quarter of their weight where D cancels: measured on the accuracy
// tests' table, 1e-11 leaves the worst error as it is at 1e-13, 1e-10 raises it twentyfold.
constexpr double DoubledTransformTolerance = 1e-11;

// The angle reduced to [-pi, pi] in extended precision before it is rounded to a double.
double ReducedAngle(long double angle) {
    return static_cast<double>(FoldedRadians(angle));
}

std::vector<long double> Times(std::vector<long double> omegas, unsigned multiple) {
    for (long double& omega : omegas) {
        omega *= multiple;
    }
    return omegas;
}

// The even grid's sums through the non-uniform transform. The transform fixes its threads in
// its plan, so a plan is made for each thread count Execute is asked for (the bootstrap asks
// for one thread a permutation, the scans for all) and kept. The times are placed on the grid
// once, by the first plan, and serve every later execution: the weighted values, the weights
// and each permutation of the bootstrap.
class TTransformPlan final : public TTrigSumPlan {
  public:
    // base: the plan for 1 / multiple of these frequencies, whose placement of the times this
    // one multiplies; null to place them itself.
    TTransformPlan(std::span<const double> t, long double omega0, long double domega, std::size_t count,
                   long double epoch, double tolerance, const TTransformPlan* base = nullptr,
                   unsigned multiple = 1)
        : FTimes(t), FOmega0(omega0), FDomega(domega), FCount(count), FEpoch(epoch), FTolerance(tolerance),
          FBase(base), FMultiple(multiple) {}

    std::unique_ptr<TTrigSumPlan> Doubled() const override {
        return std::make_unique<TTransformPlan>(FTimes, 2 * FOmega0, 2 * FDomega, FCount, FEpoch,
                                                DoubledTransformTolerance, this, 2);
    }

    std::unique_ptr<TTrigSumPlan> Multiple(unsigned multiple) const override {
        return std::make_unique<TTransformPlan>(FTimes, multiple * FOmega0, multiple * FDomega, FCount,
                                                FEpoch, TransformTolerance, this, multiple);
    }

    std::vector<std::complex<double>> Execute(std::span<const double> c, unsigned threads) const override {
        const auto [plan, placed] = For(threads);
        return plan.Execute(placed, c);
    }

    std::vector<std::vector<std::complex<double>>> ExecuteTogether(std::span<const std::span<const double>> c,
                                                                   unsigned threads) const override {
        const auto [plan, placed] = For(threads);
        return plan.ExecuteTogether(placed, c);
    }

    void ExecuteInto(std::span<const std::span<const double>> c, std::span<const TSumSink> take,
                     unsigned threads) const override {
        const auto [plan, placed] = For(threads);
        plan.ExecuteInto(placed, c, take);
    }

  private:
    struct TPlanAndTimes {
        const TEvenGridPlan& Plan;
        const TEvenGridPlan::TPlacedTimes& Placed;
    };

    TPlanAndTimes For(unsigned threads) const {
        const std::lock_guard lock(FPlansLock);
        // A multiple's plan takes its base's fine grid, which a short grid's kernel width, not
        // its frequencies, may have set at the base's tolerance.
        const TEvenGridPlan::TPlacedTimes* base = FBase != nullptr ? &FBase->For(threads).Placed : nullptr;
        std::unique_ptr<TEvenGridPlan>& plan = FPlans[threads];
        if (!plan) {
            plan = std::make_unique<TEvenGridPlan>(FOmega0, FDomega, FCount, FEpoch, FTolerance, threads,
                                                   base != nullptr ? base->GridSize : 0);
        }
        if (!FPlaced) {
            FPlaced = std::make_unique<TEvenGridPlan::TPlacedTimes>(
                base != nullptr ? plan->PlaceMultiple(*base, FMultiple) : plan->Place(FTimes));
        }
        return {*plan, *FPlaced};
    }

    std::span<const double> FTimes;
    long double FOmega0, FDomega;
    std::size_t FCount;
    long double FEpoch;
    double FTolerance;
    const TTransformPlan* FBase;
    unsigned FMultiple;
    mutable std::mutex FPlansLock;
    mutable std::map<unsigned, std::unique_ptr<TEvenGridPlan>> FPlans;
    mutable std::unique_ptr<TEvenGridPlan::TPlacedTimes> FPlaced;
};

class TTablePlan final : public TTrigSumPlan {
  public:
    TTablePlan(std::span<const double> t, std::vector<long double> omegas, long double epoch)
        : FTimes(t), FOmegas(std::move(omegas)), FEpoch(epoch), FPoints(t.size()),
          FPadded((t.size() + Lanes - 1) / Lanes * Lanes), FRe(FOmegas.size() * FPadded, 0),
          FIm(FOmegas.size() * FPadded, 0) {
        for (std::size_t k = 0; k < FOmegas.size(); ++k) {
            for (std::size_t j = 0; j < FPoints; ++j) {
                const double phase = ReducedAngle(FOmegas[k] * (t[j] - epoch));
                FRe[k * FPadded + j] = std::cos(phase);
                FIm[k * FPadded + j] = std::sin(phase);
            }
        }
    }

    std::vector<std::complex<double>> Execute(std::span<const double> c, unsigned threads) const override {
        std::vector<double> padded(FPadded, 0.0);
        std::copy(c.begin(), c.end(), padded.begin());
        std::vector<std::complex<double>> out(FPadded == 0 ? 0 : FRe.size() / FPadded);
        ForEachIndex(out.size(), threads, [&](std::size_t k) {
            const double* re = &FRe[k * FPadded];
            const double* im = &FIm[k * FPadded];
            double sumRe[Lanes] = {};
            double sumIm[Lanes] = {};
            for (std::size_t j = 0; j < FPadded; j += Lanes) {
                for (std::size_t l = 0; l < Lanes; ++l) {
                    sumRe[l] += padded[j + l] * re[j + l];
                    sumIm[l] += padded[j + l] * im[j + l];
                }
            }
            for (std::size_t l = 0; l < Lanes; ++l) {
                out[k] += std::complex<double>(sumRe[l], sumIm[l]);
            }
        });
        return out;
    }

    std::unique_ptr<TTrigSumPlan> Doubled() const override { return Multiple(2); }

    std::unique_ptr<TTrigSumPlan> Multiple(unsigned multiple) const override {
        return std::make_unique<TTablePlan>(FTimes, Times(FOmegas, multiple), FEpoch);
    }

  private:
    std::span<const double> FTimes;
    std::vector<long double> FOmegas;
    long double FEpoch;
    std::size_t FPoints, FPadded;
    std::vector<double> FRe, FIm;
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

    std::unique_ptr<TTrigSumPlan> Doubled() const override { return Multiple(2); }

    std::unique_ptr<TTrigSumPlan> Multiple(unsigned multiple) const override {
        return std::make_unique<TListedPlan>(FTimes, Times(FOmegas, multiple), FEpoch);
    }

  private:
    std::span<const double> FTimes;
    std::vector<long double> FOmegas;
    long double FEpoch;
};

} // namespace

std::vector<std::vector<std::complex<double>>>
TTrigSumPlan::ExecuteTogether(std::span<const std::span<const double>> c, unsigned threads) const {
    std::vector<std::vector<std::complex<double>>> sums;
    for (const std::span<const double> coefficients : c) {
        sums.push_back(Execute(coefficients, threads));
    }
    return sums;
}

void TTrigSumPlan::ExecuteInto(std::span<const std::span<const double>> c, std::span<const TSumSink> take,
                               unsigned threads) const {
    for (std::size_t s = 0; s < c.size(); ++s) {
        const std::vector<std::complex<double>> sums = Execute(c[s], threads);
        ForEachBlock(sums.size(), SinkBlock, threads, [&](std::size_t first, std::size_t last) {
            take[s](first, std::span(sums).subspan(first, last - first));
        });
    }
}

long double MidTime(std::span<const double> t) {
    if (t.empty()) {
        return 0;
    }
    const auto [lowest, highest] = std::minmax_element(t.begin(), t.end());
    return (static_cast<long double>(*lowest) + *highest) / 2;
}

std::unique_ptr<TTrigSumPlan> PlanGridSums(std::span<const double> t, const TTrialGrid& grid,
                                           long double epoch) {
    const std::size_t count = grid.Periods.size();
    if (grid.Even && count * t.size() > TableTerms) {
        // Counted up from the lowest frequency: where the grid's anchor is its highest, the
        // others move by the extended step's rounding, far below the transform's accuracy.
        return std::make_unique<TTransformPlan>(t, TwoPiExtended * TrialFrequency(grid, 0),
                                                TwoPiExtended * grid.Step, count, epoch, TransformTolerance);
    }
    std::vector<long double> omegas(count);
    for (std::size_t k = 0; k < count; ++k) {
        omegas[k] = TwoPiExtended * TrialFrequency(grid, k);
    }
    if (count * t.size() <= TableTerms) {
        return std::make_unique<TTablePlan>(t, std::move(omegas), epoch);
    }
    return std::make_unique<TListedPlan>(t, std::move(omegas), epoch);
}

} // namespace zeltrovan

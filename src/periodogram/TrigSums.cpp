#include "periodogram/TrigSums.h"

#include "periodogram/Parts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zeltrovan {

namespace {

// Frequencies carried by rotation from one exact anchor, and points whose rotation state is
// held at once (their values stay in the first cache levels while a block passes over them).
constexpr std::size_t BlockFrequencies = 512;
constexpr std::size_t ChunkPoints = 1024;
// Independent partial sums the compiler can keep in vector registers.
constexpr std::size_t Lanes = 8;
// Anchors kept in the plan up to this many (16 bytes each); beyond, each Execute makes them.
constexpr std::size_t KeptAnchors = std::size_t{1} << 22;

constexpr long double TwoPi = 2 * std::numbers::pi_v<long double>;

// The angle reduced to [-pi, pi] in extended precision before it is rounded to a double.
double ReducedAngle(long double angle) {
    return static_cast<double>(angle - TwoPi * std::nearbyint(angle / TwoPi));
}

// For steps frequencies from the chunk's anchors z: out[m] += sum_j c_j z_j, then z_j turns by
// r_j. n is a whole number of lanes.
// Kept out of line: inlined into the block loop, it loses its vector registers to the
// compiler's aliasing checks (1.5 against 2.5 ns a point and frequency here).
[[gnu::noinline]] void RotateAndSum(const double* c, double* zRe, double* zIm, const double* rRe,
                                    const double* rIm, std::size_t n, std::size_t steps,
                                    std::complex<double>* out) {
    for (std::size_t m = 0; m < steps; ++m) {
        double sumRe[Lanes] = {};
        double sumIm[Lanes] = {};
        for (std::size_t j = 0; j < n; j += Lanes) {
            for (std::size_t l = 0; l < Lanes; ++l) {
                const double zr = zRe[j + l];
                const double zi = zIm[j + l];
                sumRe[l] += c[j + l] * zr;
                sumIm[l] += c[j + l] * zi;
                zRe[j + l] = zr * rRe[j + l] - zi * rIm[j + l];
                zIm[j + l] = zr * rIm[j + l] + zi * rRe[j + l];
            }
        }
        double re = 0;
        double im = 0;
        for (std::size_t l = 0; l < Lanes; ++l) {
            re += sumRe[l];
            im += sumIm[l];
        }
        out[m] += std::complex<double>(re, im);
    }
}

class TEvenGridPlan final : public TTrigSumPlan {
  public:
    TEvenGridPlan(std::span<const double> t, long double omega0, long double domega, std::size_t count,
                  long double epoch)
        : FOmega0(omega0), FDomega(domega), FCount(count), FPoints(t.size()),
          FPadded((t.size() + Lanes - 1) / Lanes * Lanes), FTau(FPadded, 0), FStepRe(FPadded, 1),
          FStepIm(FPadded, 0) {
        for (std::size_t j = 0; j < FPoints; ++j) {
            FTau[j] = t[j] - epoch;
            const double turn = ReducedAngle(domega * FTau[j]);
            FStepRe[j] = std::cos(turn);
            FStepIm[j] = std::sin(turn);
        }
        const std::size_t blocks = Blocks();
        if (blocks * FPadded <= KeptAnchors) {
            FAnchorRe.resize(blocks * FPadded);
            FAnchorIm.resize(blocks * FPadded);
            for (std::size_t b = 0; b < blocks; ++b) {
                Anchors(b, 0, FPadded, &FAnchorRe[b * FPadded], &FAnchorIm[b * FPadded]);
            }
        }
    }

    std::vector<std::complex<double>> Execute(std::span<const double> c, unsigned threads) const override {
        std::vector<std::complex<double>> out(FCount);
        ForEachIndex(Blocks(), threads, [&](std::size_t b) {
            const std::size_t first = b * BlockFrequencies;
            const std::size_t steps = std::min(BlockFrequencies, FCount - first);
            std::vector<double> coefficients(ChunkPoints), zRe(ChunkPoints), zIm(ChunkPoints);
            for (std::size_t start = 0; start < FPadded; start += ChunkPoints) {
                const std::size_t points = std::min(ChunkPoints, FPadded - start);
                for (std::size_t j = 0; j < points; ++j) {
                    coefficients[j] = start + j < FPoints ? c[start + j] : 0.0;
                }
                if (FAnchorRe.empty()) {
                    Anchors(b, start, points, zRe.data(), zIm.data());
                } else {
                    std::copy_n(&FAnchorRe[b * FPadded + start], points, zRe.begin());
                    std::copy_n(&FAnchorIm[b * FPadded + start], points, zIm.begin());
                }
                RotateAndSum(coefficients.data(), zRe.data(), zIm.data(), &FStepRe[start], &FStepIm[start],
                             points, steps, out.data() + first);
            }
        });
        return out;
    }

  private:
    std::size_t Blocks() const { return (FCount + BlockFrequencies - 1) / BlockFrequencies; }

    // exp(i omega tau_j) at block b's first frequency for points [start, start + points).
    void Anchors(std::size_t b, std::size_t start, std::size_t points, double* re, double* im) const {
        const long double omega = FOmega0 + static_cast<long double>(b * BlockFrequencies) * FDomega;
        for (std::size_t j = 0; j < points; ++j) {
            const double phase = ReducedAngle(omega * FTau[start + j]);
            re[j] = std::cos(phase);
            im[j] = std::sin(phase);
        }
    }

    long double FOmega0, FDomega;
    std::size_t FCount, FPoints, FPadded;
    std::vector<long double> FTau;
    std::vector<double> FStepRe, FStepIm;
    std::vector<double> FAnchorRe, FAnchorIm;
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
        return std::make_unique<TEvenGridPlan>(t, scale * grid.First, scale * grid.Step,
                                               grid.Frequencies.size(), epoch);
    }
    std::vector<long double> omegas(grid.Frequencies.size());
    std::transform(grid.Frequencies.begin(), grid.Frequencies.end(), omegas.begin(),
                   [&](double f) { return scale * f; });
    return std::make_unique<TListedPlan>(t, std::move(omegas), epoch);
}

} // namespace zeltrovan

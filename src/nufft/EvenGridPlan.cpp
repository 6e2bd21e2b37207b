#include "nufft/NufftParts.h"
#include "nufft/NufftPlan.h"

#include <atomic>
#include <cmath>
#include <stdexcept>

namespace zeltrovan {

namespace {

constexpr std::size_t BlockPoints = std::size_t{1} << 14;

// To the precision of the widest long double in use (the 128-bit one of aarch64).
constexpr long double TwoPi = 6.28318530717958647692528676655900577L;

bool Finite(long double value) noexcept {
    return std::isfinite(value);
}

} // namespace

TEvenGridPlan::TEvenGridPlan(long double omega0, long double domega, std::size_t count, long double epoch,
                             double tolerance, unsigned threads)
    : CentreTurns_((omega0 + static_cast<long double>(count / 2) * domega) / TwoPi),
      StepTurns_(domega / TwoPi), Epoch_(epoch), Threads_(NufftThreadCount(threads)),
      Nufft_(count, tolerance, threads) {
    if (!Finite(omega0) || !Finite(domega) || !Finite(epoch) || !Finite(CentreTurns_)) {
        throw std::invalid_argument("even frequency grid not finite");
    }
}

std::vector<std::complex<double>> TEvenGridPlan::Execute(std::span<const double> t,
                                                         std::span<const std::complex<double>> c) const {
    if (t.size() != c.size()) {
        throw std::invalid_argument("times and strengths of different counts");
    }
    const long double cells = static_cast<long double>(Nufft_.GridSize());
    TGridPoints points;
    points.Cell.resize(t.size());
    points.Offset.resize(t.size());
    std::vector<std::complex<double>> shifted(t.size());
    std::atomic<bool> finite = true;
    ForEachNufftBlock(t.size(), BlockPoints, Threads_, [&](std::size_t first, std::size_t last) {
        for (std::size_t j = first; j < last; ++j) {
            const long double since = static_cast<long double>(t[j]) - Epoch_;
            // The step's phase, in whole grid cells and the place within one; only its
            // fraction of a turn matters, as e^{ikx} has the period 2 pi in x.
            const long double stepTurns = StepTurns_ * since;
            const long double u = (stepTurns - std::floor(stepTurns)) * cells;
            // The centre frequency's phase, within half a turn of 0.
            const long double centreTurns = CentreTurns_ * since;
            if (!Finite(u) || !Finite(centreTurns)) {
                finite = false;
                return;
            }
            PlaceOnGrid(points, j, u, Nufft_.GridSize());
            const double angle = static_cast<double>((centreTurns - std::nearbyint(centreTurns)) * TwoPi);
            const double cosine = std::cos(angle);
            const double sine = std::sin(angle);
            shifted[j] = {c[j].real() * cosine - c[j].imag() * sine,
                          c[j].real() * sine + c[j].imag() * cosine};
        }
    });
    if (!finite) {
        throw std::invalid_argument("time not finite");
    }
    std::vector<std::complex<double>> out(Nufft_.ModeCount());
    Nufft_.ExecuteOnGrid(points, shifted, out);
    return out;
}

std::vector<std::complex<double>> EvenGridSums(std::span<const double> t,
                                               std::span<const std::complex<double>> c, long double omega0,
                                               long double domega, std::size_t count, long double epoch,
                                               double tolerance, unsigned threads) {
    if (count == 0) {
        return {};
    }
    return TEvenGridPlan(omega0, domega, count, epoch, tolerance, threads).Execute(t, c);
}

} // namespace zeltrovan

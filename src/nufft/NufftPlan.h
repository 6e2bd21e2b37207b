#pragma once

#include "nufft/EsKernel.h"
#include "nufft/FftwPlan.h"
#include "nufft/Spreader.h"
#include "numeric/Turns.h"

#include <complex>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace zeltrovan {

// The type-1 non-uniform FFT of Barnett, Magland & af Klinteberg (2019):
// f_k = sum_j c_j e^{i k x_j}, k = -(M/2) .. M-1-(M/2) for M = ModeCount(), x_j in [-pi, pi).
// The plan fixes the modes, the accuracy and the threads; Execute runs on any points, also
// from several threads at once, and its bits do not depend on the number of threads. The
// error is about tolerance times the largest |f_k| for points of random phase, and at most
// about tolerance times sum |c_j|; below 1e-14 a double's rounding takes over.
class TNufftType1Plan {
  public:
    // modeCount >= 1 and 0 < tolerance < 1, or std::invalid_argument; threads 0: the usable CPUs.
    // The fine grid is at least leastGridSize points: plans of two tolerances over few modes,
    // whose kernels' widths rather than the modes set the grid, can so share one.
    TNufftType1Plan(std::size_t modeCount, double tolerance, unsigned threads, std::size_t leastGridSize = 0);

    std::size_t ModeCount() const noexcept { return Modes_; }
    // The fine grid's size: at least twice the modes, a size FFTW likes.
    std::size_t GridSize() const noexcept { return Fft_->Size(); }

    // out.size() == ModeCount(); out[m] is the mode k = m - ModeCount()/2. x and c of one size,
    // every x finite (one outside [-pi, pi) counts modulo 2 pi, while |x| GridSize() / (2 pi)
    // stays below 2^50), or std::invalid_argument.
    void Execute(std::span<const double> x, std::span<const std::complex<double>> c,
                 std::span<std::complex<double>> out) const;

    // Modes handed on as they are made rather than kept: take(first, modes) receives the modes
    // first .. first + modes.size() - 1, on several threads at once for parts that never overlap.
    using TModeSink = std::function<void(std::size_t first, std::span<const std::complex<double>> modes)>;

    // The same for callers that reduce phases more finely than a double in radians holds, each
    // x_j given on the fine grid as 2 pi (Cell + Offset) / GridSize() and binned by BinPoints
    // once for every strength vector: take[s] gets the modes from the coefficients
    // strengths[s][Original(j)] rotation[j], the rotation in the binned order, every mode of a
    // vector before any of the next. The vectors are spread up to MaxSpreadTogether at a time,
    // which costs little more than one, unless the fine grid outnumbers the points: then one at
    // a time through a single grid.
    void ExecuteBinned(const TBinnedPoints& points, std::span<const std::complex<double>> rotation,
                       std::span<const std::span<const double>> strengths,
                       std::span<const TModeSink> take) const;

  private:
    // The FFT of the spread grid and the division by the kernel's transform.
    void Finish(std::complex<double>* grid, const TModeSink& take) const;

    std::size_t Modes_;
    unsigned Threads_;
    TEsKernel Kernel_;
    std::shared_ptr<const TFftwPlan> Fft_;
    // 1 / (the kernel's Fourier transform) at |k| = 0 .. ModeCount()/2, shared by plans alike.
    std::shared_ptr<const std::vector<double>> InverseCorrections_;
};

// The even frequency grid omega_k = omega0 + k * domega, k = 0 .. count - 1, as one plan:
// out[k] = sum_j c_j exp(i omega_k (t_j - epoch)) for real c. Each point's phases are taken in
// double-double arithmetic (t_j - epoch, and domega (t_j - epoch) and omega_centre (t_j - epoch)
// in turns reduced modulo one turn, each to about 106 bits from the long double grid and epoch),
// so late time axes (Julian dates, Unix times) lose nothing: the place of a point within its
// grid cell and its centre phase keep a double's precision. A phase of 2^50 turns or more is
// refused.
class TEvenGridPlan {
  public:
    // count >= 1, every value finite, or std::invalid_argument. leastGridSize as for the
    // transform's plan.
    TEvenGridPlan(long double omega0, long double domega, std::size_t count, long double epoch,
                  double tolerance, unsigned threads, std::size_t leastGridSize = 0);

    std::size_t Count() const noexcept { return Nufft_.ModeCount(); }

    // t and c of one size, every t finite and every phase below 2^50 turns, or
    // std::invalid_argument.
    std::vector<std::complex<double>> Execute(std::span<const double> t, std::span<const double> c) const;

    // The part of Execute that depends on the times alone: each point's place on the fine grid,
    // binned, and its rotation e^{i omega_centre (t - epoch)} in the binned order. Placed once,
    // the times serve several strengths, also through plans of other tolerances over the same
    // grid, frequencies and epoch (std::invalid_argument otherwise).
    struct TPlacedTimes {
        TBinnedPoints Points;
        TUnwrittenVector<std::complex<double>> Rotation;
        std::size_t GridSize = 0;
        TDoubleDouble CentreTurns, StepTurns, Epoch;
    };
    TPlacedTimes Place(std::span<const double> t) const;
    // The times as placed for half this plan's frequencies (omega0 / 2, domega / 2, the same
    // count and epoch; std::invalid_argument otherwise), placed here without their phases again:
    // each place doubled exactly, each rotation squared (within a unit or two of the last place).
    TPlacedTimes PlaceDoubled(const TPlacedTimes& single) const;
    // The same for 1 / multiple of this plan's frequencies (the harmonics of a many-term fit):
    // each place multiplied exactly but for the offset's last bit, each rotation raised to the
    // multiple's power (within a unit of the last place a factor). The frequencies need agree
    // only to 1e-15, what the long double grid's multiple rounds away.
    TPlacedTimes PlaceMultiple(const TPlacedTimes& single, unsigned multiple) const;
    std::vector<std::complex<double>> Execute(const TPlacedTimes& placed, std::span<const double> c) const;
    // The sums of several strength vectors at once: the kernel's values at each point are
    // computed once for two of them.
    std::vector<std::vector<std::complex<double>>>
    ExecuteTogether(const TPlacedTimes& placed, std::span<const std::span<const double>> strengths) const;
    // The same with each vector's sums handed on as they are made (TNufftType1Plan::ExecuteBinned),
    // for callers that keep less than the sums themselves.
    void ExecuteInto(const TPlacedTimes& placed, std::span<const std::span<const double>> strengths,
                     std::span<const TNufftType1Plan::TModeSink> take) const;

  private:
    // Points and rotations in the order `order` gives them (theirs where empty) binned.
    TPlacedTimes Binned(TGridPoints points, TUnwrittenVector<std::complex<double>> rotation,
                        std::span<const std::uint32_t> order) const;

    // omega0 + (count / 2) domega and domega, in turns per unit of time.
    TDoubleDouble CentreTurns_;
    TDoubleDouble StepTurns_;
    TDoubleDouble Epoch_;
    unsigned Threads_;
    TNufftType1Plan Nufft_;
};

// One TEvenGridPlan, executed once.
std::vector<std::complex<double>> EvenGridSums(std::span<const double> t, std::span<const double> c,
                                               long double omega0, long double domega, std::size_t count,
                                               long double epoch, double tolerance, unsigned threads);

} // namespace zeltrovan

/*
 * Implements the two ways of turning a series into a spectrum. Prepare binds times and grid to a
 * scanner, whose Scan can then be called repeatedly with new values. The Lomb–Scargle scanner
 * keeps a plan built once from times, weights and grid, while the derivative scanner reruns its
 * whole chain on each call. Callers see both through TScanner and rank the result with
 * TSpectrum::Best.
 */
#include "periodogram/ScanMethod.h"

#include "analysis/Actions.h"
#include "analysis/WideScan.h"
#include "model/Failure.h"
#include "model/MessageSink.h"
#include "model/WorkData.h"
#include "periodogram/HarmonicSums.h"
#include "periodogram/ZechmeisterKurster.h"

#include <string>
#include <utility>

namespace zeltrovan {

namespace {

// Plan: TZechmeisterKurster for one sine, THarmonicSums for several harmonics.
template <class Plan> class TLombScargleScanner final : public TScanner {
  public:
    template <class... Arguments>
    explicit TLombScargleScanner(Arguments&&... arguments) : FPlan(std::forward<Arguments>(arguments)...) {}
    TSpectrum Scan(std::span<const double> values, unsigned threads) const override {
        // The plan is only read here, and the periodogram is a local whose vectors are moved out
        // rather than copied.
        TLombScargle periodogram = FPlan.Periodogram(values, threads);
        return {std::move(periodogram.Amplitude), std::move(periodogram.Power)};
    }

  private:
    Plan FPlan;
};

} // namespace

std::size_t TSpectrum::Best() const {
    std::size_t best = 0;
    for (std::size_t k = 1; k < Amplitude.size(); ++k) {
        // The strict comparison keeps the lowest index among equal scores; an empty spectrum
        // returns 0, which is then no valid index.
        if (Score(k) > Score(best)) {
            best = k;
        }
    }
    return best;
}

std::unique_ptr<TScanner> TLombScargleMethod::Prepare(std::span<const double> times,
                                                      std::span<const double> weights, const TTrialGrid& grid,
                                                      unsigned threads) const {
    // The same condition as HasPower: a single sine takes the plan whose power has a usable
    // false-alarm probability.
    if (FTerms == 1) {
        return std::make_unique<TLombScargleScanner<TZechmeisterKurster>>(times, weights, grid, threads);
    }
    return std::make_unique<TLombScargleScanner<THarmonicSums>>(times, weights, grid, FTerms, threads);
}

std::unique_ptr<TScanner> TDerivativeMethod::Prepare(std::span<const double> times,
                                                     std::span<const double> /*weights*/,
                                                     const TTrialGrid& grid, unsigned /*threads*/) const {
    class TDerivativeScanner final : public TScanner {
      public:
        // Holds a view of the times and a reference to the grid, not copies, so both must outlive
        // the scanner.
        TDerivativeScanner(std::span<const double> t, const TTrialGrid& g) : FTimes(t), FGrid(g) {}
        TSpectrum Scan(std::span<const double> values, unsigned threadCount) const override {
            // Working data and messages are local to the call, so simultaneous scans do not share
            // them.
            TWorkData data;
            data.Series1.AppendInOrder(FTimes, values);
            TLastMessage messages;
            // The order matters, as each step works on the data the previous one left; && stops
            // the chain at the first step that does not complete, so messages.Last comes from that
            // step.
            const bool completed = Button5Click(data, '.', messages) == TOutcome::Completed &&
                                   Button6Click(data, messages) == TOutcome::Completed &&
                                   Button7Click(data, messages) == TOutcome::Completed &&
                                   WideSpectrum(data, FGrid, threadCount, messages) == TOutcome::Completed;
            if (!completed) {
                throw TFailure(messages.Last);
            }
            // The bars run by ascending period: the grid's points backwards.
            const auto amplitudes = data.Series2.YValues();
            TSpectrum spectrum;
            // Periods 2, 5, 10 reversed become frequencies 0.1, 0.2, 0.5, matching the grid's
            // index. Power stays empty, which makes Score use the amplitude.
            spectrum.Amplitude.assign(amplitudes.rbegin(), amplitudes.rend());
            return spectrum;
        }

      private:
        std::span<const double> FTimes;
        const TTrialGrid& FGrid;
    };
    return std::make_unique<TDerivativeScanner>(times, grid);
}

} // namespace zeltrovan

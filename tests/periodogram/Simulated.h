#pragma once

#include "periodogram/PortableRandom.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <vector>

namespace zeltrovan::testing {

// Under the sanitizers or an emulator: fewer simulated series, looser bounds to match.
#ifdef ZELTROVAN_REDUCED_RUN
constexpr bool ReducedRun = true;
#else
constexpr bool ReducedRun = false;
#endif

// The count of a simulation: the CI's, or the full one when ZELTROVAN_LONG_SIMULATIONS is set
// (scripts/long-simulations.sh), which the published figures come from.
inline std::size_t SimulationCount(std::size_t ci, std::size_t full) {
    return std::getenv("ZELTROVAN_LONG_SIMULATIONS") != nullptr ? full : ci;
}

// Seeded draws that repeat on every platform: uniform from the portable generator, normal by
// Box–Muller.
class TDraws {
  public:
    explicit TDraws(std::uint64_t seed) : FRandom(seed, 0) {}
    double Uniform(double low, double high) {
        return low + (high - low) * static_cast<double>(FRandom.Next() >> 11) * 0x1p-53;
    }
    double Normal() {
        const double u = Uniform(0x1p-53, 1);
        const double v = Uniform(0, 1);
        return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * v);
    }
    double Exponential(double mean) { return -mean * std::log(Uniform(0x1p-53, 1)); }

  private:
    TPortableRandom FRandom;
};

// Times with exponential gaps of the given mean, from start.
inline std::vector<double> ExponentialTimes(TDraws& draws, std::size_t count, double meanGap,
                                            double start = 0) {
    std::vector<double> t(count);
    double now = start;
    for (double& value : t) {
        value = now;
        now += draws.Exponential(meanGap);
    }
    return t;
}

// Values sigma N(0, 1) plus the sines amplitude sin(2 pi t / period + phase).
struct TInjected {
    double Period;
    double Amplitude;
    double Phase;
};
inline std::vector<double> Observed(TDraws& draws, const std::vector<double>& t, std::vector<TInjected> sines,
                                    double sigma) {
    std::vector<double> y(t.size());
    for (std::size_t j = 0; j < t.size(); ++j) {
        y[j] = sigma * draws.Normal();
        for (const TInjected& s : sines) {
            y[j] += s.Amplitude * std::sin(2 * std::numbers::pi * t[j] / s.Period + s.Phase);
        }
    }
    return y;
}

// 300 readings a tenth of a unit apart, and the same jittered by up to 0.03.
inline std::vector<double> EvenTimes(TDraws&) {
    std::vector<double> t(300);
    for (std::size_t j = 0; j < t.size(); ++j) {
        t[j] = 0.1 * static_cast<double>(j);
    }
    return t;
}
inline std::vector<double> JitteredTimes(TDraws& draws) {
    std::vector<double> t = EvenTimes(draws);
    for (double& value : t) {
        value += draws.Uniform(-0.03, 0.03);
    }
    return t;
}
// Twenty nights of a third of a day each, a reading every 15 minutes, on a Julian-date axis
// when start says so.
inline std::vector<double> NightRuns(TDraws& draws, double start) {
    std::vector<double> t;
    for (int night = 0; night < 20; ++night) {
        for (int reading = 0; reading < 32; ++reading) {
            t.push_back(start + night + reading / 96.0 + draws.Uniform(0, 0.002));
        }
    }
    return t;
}

// A sampling of the exactness tests: its times, drawn, and whether its points carry errors.
struct TSampling {
    const char* Name;
    std::function<std::vector<double>(TDraws&)> Times;
    bool WithErrors;
};

// The samplings the multi-term fits are checked on: even, jittered, night runs, Julian dates.
inline std::vector<TSampling> FitSamplings() {
    return {
        {"even", EvenTimes, false},
        {"jittered, errors", JitteredTimes, true},
        {"night runs", [](TDraws& d) { return NightRuns(d, 0); }, true},
        {"night runs, Julian dates", [](TDraws& d) { return NightRuns(d, 2459000.5); }, false},
        {"exponential, Julian dates, errors",
         [](TDraws& d) { return ExponentialTimes(d, 300, 0.1, 2460123.25); }, true},
    };
}

// The sines under noise of 0.5 on a large offset, so a centring fault shows, and errors of 0.3 to
// 1.5 with their weights when asked for (none otherwise).
struct TOffsetSeries {
    std::vector<double> Y, Sigma, Weights;
};
inline TOffsetSeries OffsetSeries(TDraws& draws, const std::vector<double>& t,
                                  std::vector<testing::TInjected> sines, bool withErrors) {
    TOffsetSeries series{testing::Observed(draws, t, std::move(sines), 0.5), {}, {}};
    for (double& value : series.Y) {
        value += 100;
        if (withErrors) {
            series.Sigma.push_back(draws.Uniform(0.3, 1.5));
            series.Weights.push_back(1 / (series.Sigma.back() * series.Sigma.back()));
        }
    }
    return series;
}

} // namespace zeltrovan::testing

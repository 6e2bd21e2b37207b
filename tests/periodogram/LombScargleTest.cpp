#include "Simulated.h"
#include "periodogram/AutoGrid.h"
#include "periodogram/SamplingWindow.h"
#include "periodogram/ScanMethod.h"
#include "periodogram/ZechmeisterKurster.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>

namespace zeltrovan {
namespace {

using testing::TDraws;

// The generalized Lomb–Scargle power and amplitude term by term in extended precision, as
// Zechmeister & Kürster write them: raw times, no centring, every sine and cosine its own.
// Conditioned is false where D / (CC + SS)^2 < 1e-9: there the power is not defined to 1e-9
// by the data (even sampling at multiples of its Nyquist frequency).
struct TOraclePoint {
    long double Power;
    long double Amplitude;
    bool Conditioned;
};
TOraclePoint LiteralLombScargle(const std::vector<double>& t, const std::vector<double>& y,
                                const std::vector<double>& sigma, long double frequency) {
    const long double omega = 2 * std::numbers::pi_v<long double> * frequency;
    long double W = 0;
    for (std::size_t j = 0; j < t.size(); ++j) {
        W += sigma.empty() ? 1.0L : 1.0L / (static_cast<long double>(sigma[j]) * sigma[j]);
    }
    long double Y = 0, C = 0, S = 0, YYhat = 0, YChat = 0, YShat = 0, CChat = 0, SShat = 0, CShat = 0;
    for (std::size_t j = 0; j < t.size(); ++j) {
        const long double w =
            (sigma.empty() ? 1.0L : 1.0L / (static_cast<long double>(sigma[j]) * sigma[j])) / W;
        const long double c = std::cos(omega * t[j]);
        const long double s = std::sin(omega * t[j]);
        Y += w * y[j];
        C += w * c;
        S += w * s;
        YYhat += w * y[j] * y[j];
        YChat += w * y[j] * c;
        YShat += w * y[j] * s;
        CChat += w * c * c;
        SShat += w * s * s;
        CShat += w * c * s;
    }
    const long double YY = YYhat - Y * Y, YC = YChat - Y * C, YS = YShat - Y * S;
    const long double CC = CChat - C * C, SS = SShat - S * S, CS = CShat - C * S;
    const long double D = CC * SS - CS * CS;
    const long double a = (SS * YC - CS * YS) / D;
    const long double b = (CC * YS - CS * YC) / D;
    return {(SS * YC * YC + CC * YS * YS - 2 * CS * YC * YS) / (YY * D), std::hypot(a, b),
            D >= 1e-9L * (CC + SS) * (CC + SS)};
}

struct TSamplingCase {
    const char* Name;
    std::function<std::vector<double>(TDraws&)> Times;
    bool WithErrors;
};

using testing::EvenTimes;
using testing::JitteredTimes;
using testing::NightRuns;

const TSamplingCase SamplingCases[] = {
    {"even", EvenTimes, false},
    {"even, errors", EvenTimes, true},
    {"jittered", JitteredTimes, false},
    {"jittered, errors", JitteredTimes, true},
    {"exponential", [](TDraws& d) { return testing::ExponentialTimes(d, 300, 0.1); }, false},
    {"exponential, errors", [](TDraws& d) { return testing::ExponentialTimes(d, 300, 0.1); }, true},
    {"night runs", [](TDraws& d) { return NightRuns(d, 0); }, false},
    {"night runs, Julian dates, errors", [](TDraws& d) { return NightRuns(d, 2459000.5); }, true},
    {"exponential, Julian dates",
     [](TDraws& d) { return testing::ExponentialTimes(d, 300, 0.1, 2460123.25); }, false},
};

using testing::OffsetSeries;

// Every sampling of the table, on its automatic grid (the even grids' sums) and on listed
// frequencies (the listed sums): power and amplitude within 1e-9 of the largest of the literal
// evaluation's.
TEST(ZechmeisterKurster, PowerAndAmplitudeMatchTheLiteralEvaluation) {
    std::uint64_t seed = 1;
    for (const TSamplingCase& sampling : SamplingCases) {
        TDraws draws(seed++);
        const std::vector<double> t = sampling.Times(draws);
        const auto [y, sigma, weights] = OffsetSeries(draws, t, {{0.73, 0.8, 1.1}}, sampling.WithErrors);
        std::vector<double> listed{0.73};
        for (int k = 0; k < 200; ++k) {
            listed.push_back(1 / draws.Uniform(0.01, 10));
        }
        for (const TTrialGrid& grid : {AutoFrequencyGrid(t, {}), ListedPeriods(listed)}) {
            SCOPED_TRACE(std::string(sampling.Name) + (grid.Even ? ", even grid" : ", listed frequencies"));
            const TLombScargle fast = TZechmeisterKurster(t, weights, grid, 3).Periodogram(y, 3);
            // Every fifth frequency of an even grid (every 25th in a reduced run); every listed
            // one.
            const std::size_t stride = grid.Even ? (testing::ReducedRun ? 25 : 5) : 1;
            std::vector<std::pair<std::size_t, TOraclePoint>> literal;
            for (std::size_t k = 0; k < grid.Periods.size(); k += stride) {
                literal.emplace_back(k, LiteralLombScargle(t, y, sigma, TrialFrequency(grid, k)));
            }
            // The highest peak too, which gives the check its scale.
            const auto peak = static_cast<std::size_t>(
                std::max_element(fast.Power.begin(), fast.Power.end()) - fast.Power.begin());
            literal.emplace_back(peak, LiteralLombScargle(t, y, sigma, TrialFrequency(grid, peak)));
            long double largestPower = 0, largestAmplitude = 0;
            std::size_t unconditioned = 0;
            for (const auto& [k, p] : literal) {
                if (p.Conditioned) {
                    largestPower = std::max(largestPower, p.Power);
                    largestAmplitude = std::max(largestAmplitude, p.Amplitude);
                } else {
                    ++unconditioned;
                }
            }
            ASSERT_GT(largestPower, 0.2L); // the injected sine stands out, so the check has a scale
            EXPECT_LE(unconditioned, literal.size() / 100);
            double worstPower = 0, worstAmplitude = 0;
            for (const auto& [k, p] : literal) {
                if (!p.Conditioned) {
                    continue;
                }
                worstPower = std::max(worstPower, static_cast<double>(std::fabs(fast.Power[k] - p.Power)));
                worstAmplitude =
                    std::max(worstAmplitude, static_cast<double>(std::fabs(fast.Amplitude[k] - p.Amplitude)));
            }
            EXPECT_LE(worstPower, 1e-9 * static_cast<double>(largestPower));
            EXPECT_LE(worstAmplitude, 1e-9 * static_cast<double>(largestAmplitude));
        }
    }
}

// The power and amplitude as the literal sums give them, each sum taken about its own weighted
// mean in extended precision and every cosine as 1 - 2 sin^2 of the half angle: at periods of
// hundreds of spans the cosines all but equal 1, and their spread, on which the power rests, is
// then the small difference the raw sums lose.
TOraclePoint CentredLombScargle(const std::vector<double>& t, const std::vector<double>& y,
                                const std::vector<double>& sigma, long double frequency) {
    const long double omega = 2 * std::numbers::pi_v<long double> * frequency;
    std::vector<long double> w(t.size(), 1.0L);
    long double total = 0;
    for (std::size_t j = 0; j < t.size(); ++j) {
        if (!sigma.empty()) {
            w[j] = 1 / (static_cast<long double>(sigma[j]) * sigma[j]);
        }
        total += w[j];
    }
    long double T = 0, Y = 0;
    for (std::size_t j = 0; j < t.size(); ++j) {
        w[j] /= total;
        T += w[j] * t[j];
        Y += w[j] * y[j];
    }
    std::vector<long double> c(t.size()), s(t.size());
    long double C = 0, S = 0;
    for (std::size_t j = 0; j < t.size(); ++j) {
        const long double half = omega * (t[j] - T) / 2;
        c[j] = -2 * std::sin(half) * std::sin(half);
        s[j] = std::sin(2 * half);
        C += w[j] * c[j];
        S += w[j] * s[j];
    }
    long double YY = 0, YC = 0, YS = 0, CC = 0, SS = 0, CS = 0;
    for (std::size_t j = 0; j < t.size(); ++j) {
        const long double dy = y[j] - Y, dc = c[j] - C, ds = s[j] - S;
        YY += w[j] * dy * dy;
        YC += w[j] * dy * dc;
        YS += w[j] * dy * ds;
        CC += w[j] * dc * dc;
        SS += w[j] * ds * ds;
        CS += w[j] * dc * ds;
    }
    const long double D = CC * SS - CS * CS;
    const long double a = (SS * YC - CS * YS) / D;
    const long double b = (CC * YS - CS * YC) / D;
    return {(a * YC + b * YS) / YY, std::hypot(a, b), D >= 1e-9L * (CC + SS) * (CC + SS)};
}

// Periods from a thousand spans of the times down to a quarter of one, on a Julian-date axis: on
// the transform's even grid, on the table of terms a small series takes, and on listed
// frequencies, the power within 1e-9 of the largest of the literal sums', and from a hundred
// spans the amplitude within 1e-9 of theirs.
TEST(ZechmeisterKurster, PowerAtPeriodsOfManySpansMatchesTheLiteralSums) {
    struct TCase {
        const char* Name;
        std::size_t Points;
        bool WithErrors;
        bool Listed;
    };
    const TCase cases[] = {
        {"transform", 300, false, false},
        {"transform, errors", 300, true, false},
        {"table", 16, true, false},
        {"listed", 300, true, true},
    };
    std::uint64_t seed = 40;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDraws draws(seed++);
        const std::vector<double> t =
            testing::ExponentialTimes(draws, c.Points, 30.0 / static_cast<double>(c.Points), 2459000.5);
        const double span = t.back() - t.front();
        const auto [y, sigma, weights] =
            OffsetSeries(draws, t, {{span / 3, 0.8, 1.1}, {0.37 * span, 0.3, 0.2}}, c.WithErrors);
        const long double step = 1 / (1000.0L * span);
        std::vector<double> listed;
        for (std::size_t k = 1; k <= 4000; k += 10) {
            listed.push_back(static_cast<double>(1 / (k * step)));
        }
        const TTrialGrid grid = c.Listed ? ListedPeriods(listed) : EvenFrequencyGrid(step, step, 4000);
        const TLombScargle fast = TZechmeisterKurster(t, weights, grid, 3).Periodogram(y, 3);
        std::vector<TOraclePoint> literal(grid.Periods.size());
        long double largest = 0;
        for (std::size_t k = 0; k < literal.size(); ++k) {
            literal[k] = CentredLombScargle(t, y, sigma, TrialFrequency(grid, k));
            largest = std::max(largest, literal[k].Power);
        }
        ASSERT_GT(largest, 0.2L);
        double worst = 0, worstAmplitude = 0;
        for (std::size_t k = 0; k < literal.size(); ++k) {
            worst =
                std::max(worst, static_cast<double>(std::fabs(fast.Power[k] - literal[k].Power) / largest));
            // From a hundred spans the fitted amplitudes run to thousands: each on its own scale.
            if (TrialFrequency(grid, k) * span <= 0.01) {
                worstAmplitude = std::max(
                    worstAmplitude, static_cast<double>(std::fabs(fast.Amplitude[k] - literal[k].Amplitude) /
                                                        literal[k].Amplitude));
            }
        }
        EXPECT_LE(worstAmplitude, 1e-9);
        EXPECT_LE(worst, 1e-9);
    }
}

// A noiseless sine on uneven times: power 1 and its own amplitude at its frequency, whatever the
// offset and however long the run of frequencies carried from one anchor.
TEST(ZechmeisterKurster, NoiselessSineHasPowerOneAndItsAmplitude) {
    TDraws draws(7);
    const std::vector<double> t = testing::ExponentialTimes(draws, 400, 0.05);
    std::vector<double> y = testing::Observed(draws, t, {{1.0 / 3.0, 2.5, 0.4}}, 0);
    for (double& value : y) {
        value -= 7;
    }
    const TTrialGrid grid = EvenFrequencyGrid(0.5, 0.0625, 81); // 3 c/u is frequency 40
    const TLombScargle periodogram = TZechmeisterKurster(t, {}, grid, 2).Periodogram(y, 2);
    EXPECT_NEAR(periodogram.Power[40], 1, 1e-12);
    EXPECT_NEAR(periodogram.Amplitude[40], 2.5, 1e-11);
    const TSpectrum spectrum = TLombScargleMethod().Scan(t, y, {}, grid, 1);
    EXPECT_EQ(spectrum.Best(), 40U);
}

// Equal values have no periodic part: power and amplitude 0 everywhere, no fault. Even sampling
// at its Nyquist frequency cannot tell a sine from nothing: 0 there too.
TEST(ZechmeisterKurster, UndeterminedFrequenciesGiveZero) {
    const std::vector<double> t{0, 1, 2, 3, 4, 5, 6, 7};
    const std::vector<double> flat(8, 3.5);
    const TLombScargle constant =
        TZechmeisterKurster(t, {}, EvenFrequencyGrid(0.1, 0.1, 4), 1).Periodogram(flat, 1);
    EXPECT_EQ(constant.Power, std::vector<double>(4, 0.0));
    EXPECT_EQ(constant.Amplitude, std::vector<double>(4, 0.0));
    const std::vector<double> y{1, -1, 2, 0, 1, 3, -2, 1};
    const TLombScargle nyquist = TZechmeisterKurster(t, {}, ListedPeriods({2.0}), 1).Periodogram(y, 1);
    EXPECT_EQ(nyquist.Power[0], 0);
    // One time repeated: every phase the same, and weights of 1/6 whose sum rounds away from 1
    // leave CC and SS at the rounding's size, with D a fair share of their square.
    const std::vector<double> once(6, 1.0);
    const std::vector<double> six{9.79, 9.34, 9.72, 9.73, 9.5, 9.1};
    const TLombScargle repeated =
        TZechmeisterKurster(once, {}, EvenFrequencyGrid(0.5L, 0.25L, 3), 1).Periodogram(six, 1);
    EXPECT_EQ(repeated.Power, std::vector<double>(3, 0.0));
    EXPECT_EQ(repeated.Amplitude, std::vector<double>(3, 0.0));
}

// astropy's rule on a known sampling: 11 points over 2.5 units, 5 samples per peak, Nyquist
// factor 5: step 0.08, from 0.04 to 11 c/u, 1 + round(10.96 / 0.08) = 138 frequencies; a rule's
// settings change it, and a single time has no grid.
TEST(AutoFrequencyGrid, FollowsTheAutofrequencyRule) {
    std::vector<double> t(11);
    for (std::size_t j = 0; j < t.size(); ++j) {
        t[j] = 10 + 0.25 * static_cast<double>(j);
    }
    const auto frequency = [](const TTrialGrid& grid, std::size_t k) {
        return static_cast<double>(TrialFrequency(grid, k));
    };
    const TTrialGrid grid = AutoFrequencyGrid(t, {});
    ASSERT_EQ(grid.Periods.size(), 138U);
    EXPECT_TRUE(grid.Even);
    EXPECT_DOUBLE_EQ(frequency(grid, 0), 0.04);
    EXPECT_DOUBLE_EQ(frequency(grid, 137), 0.04 + 137 * 0.08);
    EXPECT_DOUBLE_EQ(grid.Periods.front(), 25);
    const TTrialGrid coarse = AutoFrequencyGrid(t, {2, 1});
    // step 0.2 from 0.1 to 2.2: 1 + round(10.5) = 11 (ties to even)
    EXPECT_EQ(coarse.Periods.size(), 11U);
    // The derivative method's start, the span's frequency 0.4, up to Nyquist factor 4, 8.8 c/u:
    // 1 + round(8.4 / 0.08) = 106
    const TTrialGrid fromSpan = AutoFrequencyGrid(t, {5, 4, TAutoGridStart::Span});
    ASSERT_EQ(fromSpan.Periods.size(), 106U);
    EXPECT_DOUBLE_EQ(frequency(fromSpan, 0), 0.4);
    EXPECT_DOUBLE_EQ(frequency(fromSpan, 105), 8.8);
    EXPECT_THROW(AutoFrequencyGrid(std::vector<double>{1.0}, {}), std::invalid_argument);
}

// The window is 1 at the sampling's own frequencies: every whole cycle per unit of time for
// readings at whole times, and near 1/sqrt(N) between them on random times.
TEST(SpectralWindow, PeaksWhereTheSamplingRepeats) {
    std::vector<double> t(64);
    for (std::size_t j = 0; j < t.size(); ++j) {
        t[j] = 2000 + static_cast<double>(j);
    }
    const std::vector<double> window = SpectralWindow(t, {}, EvenFrequencyGrid(0.25, 0.25, 8), 2);
    for (std::size_t k = 0; k < window.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(window[k], (k + 1) % 4 == 0 ? 1.0 : 0.0, 1e-12);
    }
    TDraws draws(3);
    const std::vector<double> random = testing::ExponentialTimes(draws, 2000, 1);
    const std::vector<double> spread = SpectralWindow(random, {}, EvenFrequencyGrid(0.3, 0.01, 50), 2);
    for (const double value : spread) {
        EXPECT_LT(value, 5 / std::sqrt(2000.0));
    }
}

} // namespace
} // namespace zeltrovan

#include "periodogram/SineFit.h"

#include "numeric/Turns.h"
#include "periodogram/Parts.h"
#include "periodogram/TrigSums.h"
#include "periodogram/ZechmeisterKurster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zeltrovan {

namespace {

constexpr int MostIterations = 200;
// An accepted step that lowers chi^2 by less than this share of it, taken close to a
// Gauss–Newton step, ends the fit; a rejected one that raises it by no more is rounding. A fit
// to values without noise settles where chi^2 is rounding: this share of sum w y^2.
constexpr long double SettledShare = 1e-12L;
constexpr long double RoundingShare = 1e-24L;
// The points of one part of the fit's sums. The parts depend on the points alone and their
// partial sums are added in their order, so the sums' bits do not depend on the threads; a
// series of one part sums as it would in one loop.
constexpr std::size_t PartPoints = std::size_t{1} << 14;
// The sines and cosines kept from one evaluation of the residuals for the normal equations at
// the same parameters: 64 MB at most.
constexpr std::size_t KeptAngleValues = std::size_t{1} << 23;

// A symmetric matrix, row-major, in extended precision.
struct TMatrix {
    std::size_t Size = 0;
    std::vector<long double> Values;
    long double& operator()(std::size_t i, std::size_t j) { return Values[i * Size + j]; }
    long double operator()(std::size_t i, std::size_t j) const { return Values[i * Size + j]; }
};

// In place: the lower triangle becomes L with L L^T = matrix. False unless positive definite.
bool Cholesky(TMatrix& m) {
    for (std::size_t j = 0; j < m.Size; ++j) {
        long double diagonal = m(j, j);
        for (std::size_t k = 0; k < j; ++k) {
            diagonal -= m(j, k) * m(j, k);
        }
        if (!(diagonal > 0)) {
            return false;
        }
        m(j, j) = std::sqrt(diagonal);
        for (std::size_t i = j + 1; i < m.Size; ++i) {
            long double value = m(i, j);
            for (std::size_t k = 0; k < j; ++k) {
                value -= m(i, k) * m(j, k);
            }
            m(i, j) = value / m(j, j);
        }
    }
    return true;
}

// Solves L L^T x = b with the factor Cholesky left.
std::vector<long double> CholeskySolve(const TMatrix& l, std::vector<long double> b) {
    const std::size_t n = l.Size;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < i; ++k) {
            b[i] -= l(i, k) * b[k];
        }
        b[i] /= l(i, i);
    }
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t k = i + 1; k < n; ++k) {
            b[i] -= l(k, i) * b[k];
        }
        b[i] /= l(i, i);
    }
    return b;
}

// Phase in [0, 2 pi) of the same sine referred to another time origin: the phase at `to`
// of 2 pi f t + phase at `from`.
double ShiftedPhase(long double phase, long double frequency, long double from, long double to) {
    const long double cycles = frequency * (to - from);
    return static_cast<double>(PhaseFromZero(phase + TwoPiExtended * Fraction(cycles)));
}

// The h-th harmonic's frequency, exact for the fundamental.
long double Times(double frequency, unsigned h) {
    return static_cast<long double>(frequency) * h;
}

// The angle 2 pi f tau + psi with the whole cycles of f tau removed in extended precision.
double Angle(long double frequency, double tau, double psi) {
    const long double cycles = frequency * tau;
    return static_cast<double>(TwoPiExtended * Fraction(cycles)) + psi;
}

// The parameters as the fit moves them: the offset, then frequency, amplitude and phase at
// the epoch of each component.
class TSineModel {
  public:
    TSineModel(std::span<const double> times, std::span<const double> values, std::span<const double> weights,
               unsigned harmonics, unsigned threads)
        : FValues(values), FWeights(weights), FEpoch(MidTime(times)), FTau(times.size()),
          FHarmonics(harmonics), FStride(1 + 2 * harmonics), FThreads(threads) {
        for (std::size_t j = 0; j < times.size(); ++j) {
            FTau[j] = static_cast<double>(times[j] - FEpoch);
            FValueSquares += Weight(j) * static_cast<long double>(values[j]) * values[j];
        }
    }

    // The smallest change of chi^2 that is more than rounding.
    long double Settled(long double chi2) const {
        return SettledShare * chi2 + RoundingShare * FValueSquares;
    }

    long double Epoch() const { return FEpoch; }
    unsigned Harmonics() const { return FHarmonics; }
    // Parameters a component takes: its frequency, and an amplitude and phase a harmonic.
    std::size_t Stride() const { return FStride; }
    std::size_t Points() const { return FTau.size(); }
    double Weight(std::size_t j) const { return FWeights.empty() ? 1.0 : FWeights[j]; }

    // values - model, and sum w r^2.
    long double Residuals(const std::vector<double>& p, std::vector<double>* residuals) const {
        const std::size_t kept = 2 * Terms(p);
        const bool keep = kept * FTau.size() <= KeptAngleValues;
        FKeptAt.clear();
        FKept.resize(keep ? kept * FTau.size() : 0);
        std::vector<long double> parts(PartCount());
        ForEachIndex(parts.size(), FThreads, [&](std::size_t part) {
            long double chi2 = 0;
            for (std::size_t j = part * PartPoints; j < std::min(FTau.size(), (part + 1) * PartPoints); ++j) {
                double model = p[0];
                double* angles = keep ? FKept.data() + j * kept : nullptr;
                for (std::size_t c = 1; c + 2 < p.size(); c += FStride) {
                    for (unsigned h = 1; h <= FHarmonics; ++h) {
                        const std::size_t i = c + 2 * h - 1;
                        const double angle = Angle(Times(p[c], h), FTau[j], p[i + 1]);
                        const double sine = std::sin(angle);
                        model += p[i] * sine;
                        if (angles != nullptr) {
                            *angles++ = sine;
                            *angles++ = std::cos(angle);
                        }
                    }
                }
                const double r = FValues[j] - model;
                if (residuals != nullptr) {
                    (*residuals)[j] = r;
                }
                chi2 += Weight(j) * static_cast<long double>(r) * r;
            }
            parts[part] = chi2;
        });
        if (keep) {
            FKeptAt = p;
        }
        long double chi2 = 0;
        for (const long double part : parts) {
            chi2 += part;
        }
        return chi2;
    }

    // J^T W J and J^T W r at p.
    void Normal(const std::vector<double>& p, TMatrix& a, std::vector<long double>& g) const {
        const std::size_t n = p.size();
        // Each part's lower triangle of J^T W J, then its J^T W r.
        const std::size_t terms = n * n + n;
        std::vector<long double> parts(PartCount() * terms, 0);
        // The last residuals' sines and cosines where they were taken at p: an accepted
        // step's, whose normal equations follow.
        const std::size_t kept = 2 * Terms(p);
        const bool known = !FKeptAt.empty() && FKeptAt == p;
        ForEachIndex(PartCount(), FThreads, [&](std::size_t part) {
            long double* sums = &parts[part * terms];
            long double* gradient = sums + n * n;
            std::vector<double> row(n);
            for (std::size_t j = part * PartPoints; j < std::min(FTau.size(), (part + 1) * PartPoints); ++j) {
                double model = p[0];
                row[0] = 1;
                const double* angles = known ? FKept.data() + j * kept : nullptr;
                for (std::size_t c = 1; c + 2 < n; c += FStride) {
                    row[c] = 0;
                    for (unsigned h = 1; h <= FHarmonics; ++h) {
                        const std::size_t i = c + 2 * h - 1;
                        double sine, cosine;
                        if (angles != nullptr) {
                            sine = *angles++;
                            cosine = *angles++;
                        } else {
                            const double angle = Angle(Times(p[c], h), FTau[j], p[i + 1]);
                            sine = std::sin(angle);
                            cosine = std::cos(angle);
                        }
                        model += p[i] * sine;
                        row[c] += p[i] * cosine * TwoPi * (h * FTau[j]);
                        row[i] = sine;
                        row[i + 1] = p[i] * cosine;
                    }
                }
                const long double w = Weight(j);
                const long double r = FValues[j] - model;
                for (std::size_t u = 0; u < n; ++u) {
                    gradient[u] += w * row[u] * r;
                    for (std::size_t v = 0; v <= u; ++v) {
                        sums[u * n + v] += w * row[u] * row[v];
                    }
                }
            }
        });
        a.Size = n;
        a.Values.assign(n * n, 0);
        g.assign(n, 0);
        for (std::size_t part = 0; part < PartCount(); ++part) {
            const long double* sums = &parts[part * terms];
            for (std::size_t u = 0; u < n; ++u) {
                g[u] += sums[n * n + u];
                for (std::size_t v = 0; v <= u; ++v) {
                    a.Values[u * n + v] += sums[u * n + v];
                }
            }
        }
        for (std::size_t u = 0; u < n; ++u) {
            for (std::size_t v = 0; v < u; ++v) {
                a(v, u) = a(u, v);
            }
        }
    }

  private:
    std::size_t PartCount() const { return (FTau.size() + PartPoints - 1) / PartPoints; }
    // The sines a point's model sums at p: one a harmonic of each component.
    std::size_t Terms(const std::vector<double>& p) const { return (p.size() - 1) / FStride * FHarmonics; }

    std::span<const double> FValues;
    std::span<const double> FWeights;
    long double FEpoch;
    std::vector<double> FTau;
    long double FValueSquares = 0;
    unsigned FHarmonics;
    std::size_t FStride;
    unsigned FThreads;
    // The parameters of the last residuals and their angles' sines and cosines, a point's
    // side by side; none beyond KeptAngleValues.
    mutable std::vector<double> FKeptAt;
    mutable std::vector<double> FKept;
};

// Levenberg–Marquardt from p; true when it settled.
bool Minimise(const TSineModel& model, std::vector<double>& p) {
    long double chi2 = model.Residuals(p, nullptr);
    long double lambda = 1e-3L;
    TMatrix a;
    std::vector<long double> g;
    for (int iteration = 0; iteration < MostIterations; ++iteration) {
        model.Normal(p, a, g);
        for (;;) {
            TMatrix damped = a;
            for (std::size_t i = 0; i < a.Size; ++i) {
                damped(i, i) += lambda * a(i, i);
            }
            if (!Cholesky(damped)) {
                lambda *= 10;
                if (lambda > 1e20L) {
                    return false;
                }
                continue;
            }
            const std::vector<long double> step = CholeskySolve(damped, g);
            std::vector<double> trial = p;
            bool positive = true;
            for (std::size_t i = 0; i < p.size(); ++i) {
                trial[i] = static_cast<double>(p[i] + step[i]);
            }
            for (std::size_t c = 1; c < p.size(); c += model.Stride()) {
                positive = positive && trial[c] > 0;
            }
            const long double trialChi2 = positive ? model.Residuals(trial, nullptr) : chi2 * 2 + 1;
            if (trialChi2 <= chi2) {
                const bool settled = chi2 - trialChi2 <= model.Settled(chi2) && lambda < 1;
                p = std::move(trial);
                chi2 = trialChi2;
                lambda = std::max(lambda / 10, 1e-12L);
                if (settled) {
                    return true;
                }
                break;
            }
            if (std::isfinite(trialChi2) && trialChi2 - chi2 <= model.Settled(chi2)) {
                return true;
            }
            lambda *= 10;
            if (lambda > 1e20L) {
                return false;
            }
        }
    }
    return false;
}

} // namespace

std::vector<TSineComponent> LinearHarmonics(std::span<const double> times, std::span<const double> values,
                                            std::span<const double> weights, double frequency,
                                            unsigned harmonics) {
    const long double epoch = MidTime(times);
    const std::size_t n = 1 + 2 * std::size_t{harmonics};
    TMatrix a{n, std::vector<long double>(n * n, 0)};
    std::vector<long double> g(n, 0);
    std::vector<long double> row(n, 1);
    for (std::size_t j = 0; j < times.size(); ++j) {
        for (unsigned h = 1; h <= harmonics; ++h) {
            const double angle = Angle(Times(frequency, h), static_cast<double>(times[j] - epoch), 0);
            row[2 * h - 1] = std::cos(angle);
            row[2 * h] = std::sin(angle);
        }
        const long double w = weights.empty() ? 1.0L : weights[j];
        for (std::size_t u = 0; u < n; ++u) {
            g[u] += w * row[u] * values[j];
            for (std::size_t v = 0; v < n; ++v) {
                a(u, v) += w * row[u] * row[v];
            }
        }
    }
    std::vector<TSineComponent> sines(harmonics);
    for (unsigned h = 1; h <= harmonics; ++h) {
        sines[h - 1].Frequency = static_cast<double>(Times(frequency, h));
    }
    if (Cholesky(a)) {
        const std::vector<long double> x = CholeskySolve(a, g);
        // a cos + b sin = A sin(angle + psi) with A = hypot(a, b), psi = atan2(a, b).
        for (unsigned h = 1; h <= harmonics; ++h) {
            sines[h - 1].Amplitude = static_cast<double>(std::hypot(x[2 * h - 1], x[2 * h]));
            sines[h - 1].Phase =
                ShiftedPhase(std::atan2(x[2 * h - 1], x[2 * h]), Times(frequency, h), epoch, 0);
        }
    }
    return sines;
}

TSineComponent LinearSine(std::span<const double> times, std::span<const double> values,
                          std::span<const double> weights, double frequency) {
    return LinearHarmonics(times, values, weights, frequency, 1).front();
}

TSineFit FitSines(std::span<const double> times, std::span<const double> values,
                  std::span<const double> weights, std::span<const TSineComponent> start, unsigned harmonics,
                  unsigned threads) {
    const TSineModel model(times, values, weights, harmonics, threads);
    const long double epoch = model.Epoch();
    std::vector<double> p{
        static_cast<double>(WeightedMean(values, NormalisedWeights(weights, values.size())))};
    for (std::size_t c = 0; c + harmonics <= start.size(); c += harmonics) {
        const double frequency = start[c].Frequency;
        p.push_back(frequency);
        for (unsigned h = 1; h <= harmonics; ++h) {
            const TSineComponent& s = start[c + h - 1];
            p.push_back(s.Amplitude);
            p.push_back(ShiftedPhase(s.Phase, Times(frequency, h), 0, epoch));
        }
    }
    TSineFit fit;
    fit.Converged = Minimise(model, p);
    fit.Residuals.resize(values.size());
    const long double chi2 = model.Residuals(p, &fit.Residuals);

    const std::size_t parameters = p.size();
    TMatrix a;
    std::vector<long double> g;
    model.Normal(p, a, g);
    fit.Converged = fit.Converged && model.Points() > parameters && Cholesky(a);
    const long double residualVariance =
        fit.Converged ? chi2 / static_cast<long double>(model.Points() - parameters) : 0.0L;
    // Column i of the inverse, scaled: the covariances of parameter i.
    const auto covariance = [&](std::size_t i) {
        std::vector<long double> unit(parameters, 0);
        unit[i] = 1;
        std::vector<long double> column = CholeskySolve(a, unit);
        for (long double& value : column) {
            value *= residualVariance;
        }
        return column;
    };
    if (fit.Converged) {
        fit.OffsetError = static_cast<double>(std::sqrt(covariance(0)[0]));
    }
    fit.Offset = p[0];
    for (std::size_t c = 1; c < parameters; c += model.Stride()) {
        const std::vector<long double> byFrequency =
            fit.Converged ? covariance(c) : std::vector<long double>{};
        for (unsigned h = 1; h <= harmonics; ++h) {
            const std::size_t i = c + 2 * h - 1;
            const long double frequency = Times(p[c], h);
            const bool flipped = p[i] < 0;
            const long double psi = p[i + 1] + (flipped ? std::numbers::pi_v<long double> : 0.0L);
            fit.Components.push_back(
                {static_cast<double>(frequency), std::fabs(p[i]), ShiftedPhase(psi, frequency, epoch, 0)});
            TSineComponent error;
            if (fit.Converged) {
                const std::vector<long double> byPhase = covariance(i + 1);
                // phi = psi - 2 pi h f epoch: var phi = var psi + (2 pi h epoch)^2 var f
                // - 2 (2 pi h epoch) cov(f, psi).
                const long double lever = TwoPiExtended * (h * epoch);
                const long double phaseVariance =
                    byPhase[i + 1] + lever * lever * byFrequency[c] - 2 * lever * byFrequency[i + 1];
                error.Frequency = static_cast<double>(h * std::sqrt(byFrequency[c]));
                error.Amplitude = static_cast<double>(std::sqrt(covariance(i)[i]));
                error.Phase = static_cast<double>(std::sqrt(std::max(0.0L, phaseVariance)));
            }
            fit.Errors.push_back(error);
        }
    }
    return fit;
}

double PeakToPeak(std::span<const TSineComponent> harmonics) {
    if (harmonics.empty()) {
        return 0;
    }
    // The shape over one cycle of the fundamental (x in cycles), sampled finely enough that a
    // sample lies near each extreme, each then settled by Newton's steps on the derivative; a
    // step that would leave the sample's interval ends them, and a worse value keeps the
    // sample's.
    const std::size_t samples = 4096 * harmonics.size();
    const auto derivatives = [&](long double x, int order) {
        long double value = 0;
        for (std::size_t h = 0; h < harmonics.size(); ++h) {
            const long double k = TwoPiExtended * static_cast<long double>(h + 1);
            const long double angle = k * x + harmonics[h].Phase;
            const long double a = harmonics[h].Amplitude;
            value += order == 0   ? a * std::sin(angle)
                     : order == 1 ? a * k * std::cos(angle)
                                  : -a * k * k * std::sin(angle);
        }
        return value;
    };
    std::size_t lowest = 0, highest = 0;
    std::vector<long double> shape(samples);
    for (std::size_t i = 0; i < samples; ++i) {
        shape[i] = derivatives(static_cast<long double>(i) / samples, 0);
        lowest = shape[i] < shape[lowest] ? i : lowest;
        highest = shape[i] > shape[highest] ? i : highest;
    }
    const auto settle = [&](std::size_t start) {
        long double x = static_cast<long double>(start) / samples;
        for (int step = 0; step < 8; ++step) {
            const long double curvature = derivatives(x, 2);
            if (curvature == 0) {
                break;
            }
            const long double next = x - derivatives(x, 1) / curvature;
            if (!(std::fabs(next - x) < 1.0L / samples)) {
                break;
            }
            x = next;
        }
        return derivatives(x, 0);
    };
    return static_cast<double>(std::max(settle(highest), shape[highest]) -
                               std::min(settle(lowest), shape[lowest]));
}

} // namespace zeltrovan

/*
 * Fits one harmonic model to points from several bands at each trial frequency: every band kept
 * has its own mean and its own low harmonics, and the higher ones are shared by all. The
 * constructor regroups the points band by band, leaves out bands with too few, and takes the
 * weights' sums at the multiples of the frequency once. Periodogram then centres the values,
 * transforms them with the same plans and solves each frequency from the sums. Where a pivot of
 * that solution is too small it turns to DirectFit, which orthogonalises the columns themselves;
 * FitAt goes there at once.
 */
#include "periodogram/Multiband.h"

#include "numeric/Turns.h"
#include "periodogram/HarmonicProducts.h"
#include "periodogram/HarmonicSums.h"
#include "periodogram/Parts.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zeltrovan {

namespace {

// As in THarmonicSums, a share of the columns' weight: below FragilePivot the transform's
// errors would reach 1e-9 of the power and the frequency is fitted from the columns; below
// DroppedPivot a column adds nothing the others do not.
constexpr long double FragilePivot = 1e-3L;
constexpr long double DroppedPivot = 1e-10L;
// A bound on squares, so it stands for a spread of about 1e-15 of the values' level, close to what
// a double can resolve.
constexpr long double EqualValues = 1e-30L;

// A symmetric matrix of n columns, row by row, and its Cholesky factor with the columns whose
// pivot falls below DroppedPivot of scale left out (their row and column of L zero).
struct TFactor {
    std::size_t N = 0;
    std::vector<long double> L;
    std::vector<bool> Kept;
    // Starts at 1, so a factor of no columns never makes a fit look fragile.
    long double SmallestPivot = 1; // a share of scale

    // Builds L column by column and reads only the lower triangle of a. For a = {4, 2, 2, 3} and
    // scale 4, L is 2, then 1 and sqrt(2); the pivots are 4 and 3 - 1 = 2, so SmallestPivot ends
    // at 2 / 4 = 0.5.
    TFactor(std::vector<long double> a, std::size_t n, long double scale)
        : N(n), L(n * n, 0), Kept(n, false) {
        for (std::size_t i = 0; i < n; ++i) {
            long double pivot = a[i * n + i];
            for (std::size_t k = 0; k < i; ++k) {
                pivot -= L[i * n + k] * L[i * n + k];
            }
            // Taken before the test below, so that a column left out counts too and the caller can
            // see that the sums are not enough at this frequency.
            SmallestPivot = std::min(SmallestPivot, pivot / scale);
            // Written as a negation so that a pivot that is not a number is left out as well, and
            // never reaches the square root.
            if (!(pivot > DroppedPivot * scale)) {
                continue;
            }
            Kept[i] = true;
            const long double root = std::sqrt(pivot);
            L[i * n + i] = root;
            for (std::size_t j = i + 1; j < n; ++j) {
                long double sum = a[j * n + i];
                for (std::size_t k = 0; k < i; ++k) {
                    sum -= L[j * n + k] * L[i * n + k];
                }
                L[j * n + i] = sum / root;
            }
        }
    }

    // z = L^-1 v, 0 at the columns left out; v[i * stride] is the i-th entry, in place.
    void Forward(long double* v, std::size_t stride) const {
        for (std::size_t i = 0; i < N; ++i) {
            // Row i may hold entries that earlier columns wrote before column i was left out, so
            // the 0 comes from the Kept test and not from L. Later rows can then use v[k] freely,
            // as it is 0 for such a k.
            long double sum = Kept[i] ? v[i * stride] : 0;
            for (std::size_t k = 0; k < i && Kept[i]; ++k) {
                sum -= L[i * N + k] * v[k * stride];
            }
            v[i * stride] = Kept[i] ? sum / L[i * N + i] : 0;
        }
    }

    // x = L^-T z, in place.
    void Backward(long double* z) const {
        // Runs from the last row up because z[k] for k > i must already be the solution. A column
        // left out has z[k] = 0, which cancels whatever its row of L still holds.
        for (std::size_t i = N; i-- > 0;) {
            long double sum = Kept[i] ? z[i] : 0;
            for (std::size_t k = i + 1; k < N && Kept[i]; ++k) {
                sum -= L[k * N + i] * z[k];
            }
            z[i] = Kept[i] ? sum / L[i * N + i] : 0;
        }
    }
};

// One band's sums at a frequency: its weights' at m omega (m = 0 .. 2 harmonics, the 0th its
// weight) and its centred values' (m = 1 .. harmonics), and from them the weighted products of
// its columns cos h omega tau, sin h omega tau (column 2 (h - 1) and 2 (h - 1) + 1) about
// their weighted means in the band, and the values' with them.
struct TBandSums {
    // Both point into arrays the caller owns, which must stay in place while the fit runs.
    const std::complex<long double>* Weights;
    const std::complex<long double>* Values;

    // The means' product is divided by Cos(0), the band's weight, because a band's weights sum to
    // its share and not to 1. With weight 0.5, and cos sums of 0.1 at both omega and 2 omega,
    // Product(0, 0) is (0.5 + 0.1) / 2 - 0.1 * 0.1 / 0.5 = 0.28.
    long double Product(std::size_t i, std::size_t j) const {
        const THarmonicWeights sums{Weights};
        return sums.Product(i, j) - sums.Column(i) * sums.Column(j) / sums.Cos(0);
    }
    // Needs no correction for the column's mean: the values are centred in the band with the same
    // weights, so a constant has no product with them. Column 3, sin 2 omega tau, is the imaginary
    // part of Values[2].
    long double Value(std::size_t i) const {
        return i % 2 == 0 ? Values[i / 2 + 1].real() : Values[i / 2 + 1].imag();
    }
};

// The fit from every kept band's sums: each band's own columns (the first 2 K1) eliminated
// band by band, and the shared ones (the next 2 (K0 - K1)) from what the bands leave of them.
// Amplitude as TMultibandSums::Periodogram gives it; SmallestPivot the least share of its
// columns' weight a pivot kept.
struct TSumsFit {
    // In the units of the centred squares; Periodogram divides by those to get the power.
    long double Explained = 0;
    long double Amplitude = 0;
    long double SmallestPivot = 1;
};
TSumsFit FitFromSums(std::span<const TBandSums> bands, std::span<const long double> bandWeights,
                     TMultibandTerms terms) {
    const std::size_t own = 2 * std::size_t{terms.Band};
    // The terms are unsigned, so the comparison must come before the subtraction, which would
    // wrap. Base 3 with Band 1 gives own = 2 and shared = 4 (harmonics 2 and 3); Base 1 with Band
    // 3 gives no shared columns.
    const std::size_t shared = terms.Base > terms.Band ? 2 * std::size_t{terms.Base - terms.Band} : 0;
    TSumsFit fit;
    // What the bands leave of the shared columns' matrix and of their products with the values,
    // added up over the bands.
    std::vector<long double> schur(shared * shared, 0), rhs(shared, 0);
    // Each band's factor, its z and its L^-1 G_bs (own rows, shared columns).
    std::vector<TFactor> factors;
    std::vector<std::vector<long double>> zs, ms;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const TBandSums& sums = bands[b];
        std::vector<long double> g(own * own);
        for (std::size_t i = 0; i < own; ++i) {
            for (std::size_t j = 0; j < own; ++j) {
                g[i * own + j] = sums.Product(i, j);
            }
        }
        // Scaled by the band's own weight, so that a light band's pivots are judged like a heavy
        // one's. The reference holds only until the next emplace_back, hence for this pass of the
        // loop.
        const TFactor& factor = factors.emplace_back(std::move(g), own, bandWeights[b]);
        fit.SmallestPivot = std::min(fit.SmallestPivot, factor.SmallestPivot);
        std::vector<long double>& z = zs.emplace_back(own);
        for (std::size_t i = 0; i < own; ++i) {
            z[i] = sums.Value(i);
        }
        // After this z holds the values' components along the band's orthogonalised columns, so
        // their squares add up to what those columns explain.
        factor.Forward(z.data(), 1);
        for (const long double value : z) {
            fit.Explained += value * value;
        }
        std::vector<long double>& m = ms.emplace_back(own * shared);
        for (std::size_t i = 0; i < own; ++i) {
            for (std::size_t s = 0; s < shared; ++s) {
                m[i * shared + s] = sums.Product(i, own + s);
            }
        }
        // A model of no band terms has no own rows to solve for, and m no element to point at.
        for (std::size_t s = 0; s < shared && own != 0; ++s) {
            // Solves one shared column at a time in place: m is stored row by row, so the entries
            // of column s lie shared elements apart.
            factor.Forward(&m[s], shared);
        }
        for (std::size_t s = 0; s < shared; ++s) {
            // Takes away the part of the shared column that the band's own columns already account
            // for, so that nothing is counted twice in Explained.
            long double r = sums.Value(own + s);
            for (std::size_t i = 0; i < own; ++i) {
                r -= m[i * shared + s] * z[i];
            }
            rhs[s] += r;
            for (std::size_t u = 0; u < shared; ++u) {
                long double entry = sums.Product(own + s, own + u);
                for (std::size_t i = 0; i < own; ++i) {
                    entry -= m[i * shared + s] * m[i * shared + u];
                }
                schur[s * shared + u] += entry;
            }
        }
    }
    long double total = 0;
    for (const long double w : bandWeights) {
        total += w;
    }
    // The shared columns run over all the bands, so their pivots are shares of the total weight.
    // With no shared columns this factor is empty and the steps on rhs do nothing.
    const TFactor common(std::move(schur), shared, total);
    fit.SmallestPivot = std::min(fit.SmallestPivot, common.SmallestPivot);
    common.Forward(rhs.data(), 1);
    for (const long double value : rhs) {
        fit.Explained += value * value;
    }
    // Turns rhs into the shared coefficients, which the bands' own solutions below need first.
    common.Backward(rhs.data());
    // Each band's coefficients: x_b = L_b^-T (z_b - M_b x_s); its fundamental is its own first
    // harmonic, or the shared one without own terms.
    long double squares = 0;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        std::vector<long double>& z = zs[b];
        for (std::size_t i = 0; i < own; ++i) {
            for (std::size_t s = 0; s < shared; ++s) {
                z[i] -= ms[b][i * shared + s] * rhs[s];
            }
        }
        factors[b].Backward(z.data());
        // Without own terms the constructor's check guarantees a Base of at least 1, so rhs has
        // the two entries read here.
        const long double* first = own > 0 ? z.data() : rhs.data();
        // The bands' amplitudes are joined as a weighted root mean square: weights 0.75 and 0.25
        // with amplitudes 2 and 0 give sqrt(3), about 1.73.
        squares += bandWeights[b] * (first[0] * first[0] + first[1] * first[1]);
    }
    fit.Amplitude = std::sqrt(squares / total);
    return fit;
}

} // namespace

// Sorts the points into one contiguous range per band kept, then plans each range by itself.
// FRanges, FBandWeights, FPlans and FWeightSums all go by the place of a kept band, while
// FBandPoints goes by the caller's band number; the two differ as soon as a band is left out.
TMultibandSums::TMultibandSums(std::span<const double> t, std::span<const double> weights,
                               std::span<const std::uint32_t> bands, std::size_t bandCount,
                               const TTrialGrid& grid, TMultibandTerms terms, unsigned threads)
    : FTerms(terms), FHarmonics(std::max(terms.Base, terms.Band)), FEpoch(MidTime(t)), FGrid(grid),
      FBandCount(bandCount), FBandPoints(bandCount, 0) {
    if (terms.Base > MostTerms || terms.Band > MostTerms || terms.Base + terms.Band == 0) {
        throw std::invalid_argument("multiband terms outside 0 to 10, or none");
    }
    if (bandCount > MostBands || bands.size() != t.size() ||
        (!weights.empty() && weights.size() != t.size())) {
        throw std::invalid_argument("multiband: more than 64 bands, or bands and times of unequal sizes");
    }
    // Counted ahead of any copying, since a band is taken whole or not at all.
    std::vector<std::size_t> counts(bandCount, 0);
    for (const std::uint32_t band : bands) {
        if (band >= bandCount) {
            throw std::invalid_argument("multiband: a band beyond the band count");
        }
        ++counts[band];
    }
    std::vector<double> raw;
    for (std::size_t b = 0; b < bandCount; ++b) {
        // A band left out keeps a count of 0 in FBandPoints and gets no range, so the later steps
        // never meet it.
        if (counts[b] < BandPointsNeeded(terms)) {
            continue;
        }
        FBandPoints[b] = counts[b];
        const std::size_t from = FOrder.size();
        for (std::size_t j = 0; j < t.size(); ++j) {
            if (bands[j] == b) {
                // Maps a regrouped point back to its place in the caller's arrays. For bands {1,
                // 0, 1}, both kept, FOrder is {1, 0, 2} and the ranges are 0 to 1 and 1 to 3, the
                // end not included.
                FOrder.push_back(j);
                FTimes.push_back(t[j]);
                raw.push_back(weights.empty() ? 1.0 : weights[j]);
            }
        }
        FRanges.push_back({b, from, FOrder.size()});
    }
    // Normalised only after the choice of bands, so that points left out take no share of the
    // weight.
    FWeights = NormalisedWeights(raw, raw.size());
    for (const TBandRange& range : FRanges) {
        long double share = 0;
        for (std::size_t j = range.From; j < range.To; ++j) {
            share += FWeights[j];
        }
        FBandWeights.push_back(share);
        const std::span<const double> times(FTimes.data() + range.From, range.To - range.From);
        const std::span<const double> w(FWeights.data() + range.From, range.To - range.From);
        std::vector<std::unique_ptr<TTrigSumPlan>>& plans = FPlans.emplace_back();
        // Every band uses the same epoch. A shared harmonic has one phase across the bands, and
        // their sums could not be added with different origins of time.
        plans.push_back(PlanGridSums(times, grid, FEpoch));
        // The plan for m omega sits at index m - 1. The weights need twice the harmonics because a
        // product of two columns brings in the sum of their multiples.
        for (unsigned m = 2; m <= 2 * FHarmonics; ++m) {
            plans.push_back(plans.front()->Multiple(m));
        }
        std::vector<std::vector<std::complex<double>>>& sums = FWeightSums.emplace_back();
        for (const auto& plan : plans) {
            sums.push_back(plan->Execute(w, threads));
        }
    }
}

// Values come out in the regrouped order, Means by the caller's band number with 0 for a band left
// out. y is read through FOrder, so it must follow the order and length of the constructor's
// times.
TMultibandSums::TCentred TMultibandSums::Centred(std::span<const double> y) const {
    TCentred centred;
    centred.Values.resize(FOrder.size());
    centred.Means.assign(FBandCount, 0);
    for (std::size_t r = 0; r < FRanges.size(); ++r) {
        const TBandRange& range = FRanges[r];
        long double mean = 0;
        for (std::size_t j = range.From; j < range.To; ++j) {
            mean += static_cast<long double>(FWeights[j]) * y[FOrder[j]];
        }
        // The band's weights sum only to its share, so the sum has to be divided by it to be a
        // mean.
        mean /= FBandWeights[r];
        centred.Means[range.Band] = mean;
        for (std::size_t j = range.From; j < range.To; ++j) {
            centred.Values[j] = y[FOrder[j]] - mean;
            centred.Squares += FWeights[j] * centred.Values[j] * centred.Values[j];
        }
    }
    return centred;
}

TMultibandFit TMultibandSums::DirectFit(const TCentred& centred, std::size_t k) const {
    const long double omega = TwoPiExtended * TrialFrequency(FGrid, k);
    // The weighted columns, each over the points of its range: every band's constant and own
    // harmonics, then the shared harmonics over all; Gram–Schmidt twice over, as
    // THarmonicSums::DirectFit does, orthogonalises each against the earlier ones it meets.
    struct TColumn {
        // The column is zero outside From to To and only this stretch is stored, so index j of the
        // points is Q[j - From].
        std::size_t From, To;
        std::vector<long double> Q;
        bool Kept = false;
    };
    std::vector<TColumn> columns;
    std::vector<std::size_t> constant, fundamental; // per kept band: its columns' places
    const std::size_t n = FTimes.size();
    // Each column carries the square root of the weights, which makes plain dot products weighted
    // ones.
    const auto add = [&](std::size_t from, std::size_t to, unsigned harmonic, bool cosine) {
        TColumn column{from, to, std::vector<long double>(to - from), false};
        for (std::size_t j = from; j < to; ++j) {
            const long double angle = harmonic * omega * (FTimes[j] - FEpoch);
            const long double f = harmonic == 0 ? 1.0L : cosine ? std::cos(angle) : std::sin(angle);
            column.Q[j - from] = std::sqrt(static_cast<long double>(FWeights[j])) * f;
        }
        columns.push_back(std::move(column));
    };
    for (const TBandRange& range : FRanges) {
        constant.push_back(columns.size());
        add(range.From, range.To, 0, true);
        fundamental.push_back(columns.size());
        for (unsigned h = 1; h <= FTerms.Band; ++h) {
            add(range.From, range.To, h, true);
            add(range.From, range.To, h, false);
        }
    }
    // Read only when the bands have no own terms; the first shared column is then the cosine of
    // harmonic 1. With Base 2, Band 1 and two bands, columns 0 to 2 and 3 to 5 are the bands' and
    // 6 and 7 the shared.
    const std::size_t sharedFundamental = columns.size();
    for (unsigned h = FTerms.Band + 1; h <= FTerms.Base; ++h) {
        add(0, n, h, true);
        add(0, n, h, false);
    }
    const std::size_t count = columns.size();
    std::vector<long double> R(count * count, 0), projection(count, 0);
    long double explained = 0;
    for (std::size_t c = 0; c < count; ++c) {
        TColumn& q = columns[c];
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t b = 0; b < c; ++b) {
                const TColumn& p = columns[b];
                // Only the overlap of the two ranges can contribute. Columns of different bands
                // have none and are skipped, which leaves their entry of R at 0.
                const std::size_t from = std::max(p.From, q.From), to = std::min(p.To, q.To);
                if (!p.Kept || from >= to) {
                    continue;
                }
                long double dot = 0;
                for (std::size_t j = from; j < to; ++j) {
                    dot += p.Q[j - p.From] * q.Q[j - q.From];
                }
                for (std::size_t j = from; j < to; ++j) {
                    q.Q[j - q.From] -= dot * p.Q[j - p.From];
                }
                // Added up over both passes, since the second removes a small remainder that
                // belongs to the same coefficient.
                R[b * count + c] += dot;
            }
        }
        long double remainder = 0, weight = 0;
        for (std::size_t j = q.From; j < q.To; ++j) {
            remainder += q.Q[j - q.From] * q.Q[j - q.From];
            weight += FWeights[j];
        }
        // Measured against the weight of the column's own range, so the bound means the same for a
        // band's column as for a shared one. A column left out is skipped by later ones and keeps
        // the coefficient 0.
        if (!(remainder > DroppedPivot * weight)) {
            continue;
        }
        q.Kept = true;
        const long double norm = std::sqrt(remainder);
        R[c * count + c] = norm;
        long double dot = 0;
        for (std::size_t j = q.From; j < q.To; ++j) {
            q.Q[j - q.From] /= norm;
            // Uses the entry just normalised on the line before. The values are already centred in
            // each band, so the constants explain next to nothing and the sum of squares counts
            // from the bands' means.
            dot += q.Q[j - q.From] * std::sqrt(static_cast<long double>(FWeights[j])) * centred.Values[j];
        }
        projection[c] = dot;
        explained += dot * dot;
    }
    std::vector<long double> x(count, 0);
    // Solves R x = projection from the last column up, as each coefficient needs those of the
    // later columns.
    for (std::size_t i = count; i-- > 0;) {
        if (columns[i].Kept) {
            long double sum = projection[i];
            for (std::size_t c = i + 1; c < count; ++c) {
                sum -= R[i * count + c] * x[c];
            }
            x[i] = sum / R[i * count + i];
        }
    }
    TMultibandFit fit;
    fit.Power = centred.Squares > 0 ? static_cast<double>(explained / centred.Squares) : 0;
    // Sized by the caller's band count, so bands left out keep their default entry.
    fit.Bands.assign(FBandCount, {});
    for (std::size_t r = 0; r < FRanges.size(); ++r) {
        const std::size_t first = FTerms.Band > 0 ? fundamental[r] : sharedFundamental;
        // The cosine and sine of a harmonic are added one after the other, hence first and first +
        // 1. The fit was made to centred values, so the band's mean is added back to its constant.
        fit.Bands[FRanges[r].Band] = {static_cast<double>(std::hypot(x[first], x[first + 1])),
                                      static_cast<double>(centred.Means[FRanges[r].Band] + x[constant[r]])};
    }
    return fit;
}

// Centres y anew at each call and takes the direct way whatever the pivots; Periodogram centres
// once and shares the result among its frequencies.
TMultibandFit TMultibandSums::FitAt(std::span<const double> y, std::size_t k) const {
    return DirectFit(Centred(y), k);
}

TLombScargle TMultibandSums::Periodogram(std::span<const double> y, unsigned threads) const {
    const TCentred centred = Centred(y);
    const std::size_t count = FGrid.Periods.size();
    TLombScargle result;
    result.Power.assign(count, 0.0);
    result.Amplitude.assign(count, 0.0);
    // The weighted mean square of the bands' means, which sets the scale for the test of equal
    // values. If every mean is 1000, level is about 1e6 and squares up to about 1e-24 count as no
    // spread.
    long double level = 0;
    for (std::size_t r = 0; r < FRanges.size(); ++r) {
        level += FBandWeights[r] * centred.Means[FRanges[r].Band] * centred.Means[FRanges[r].Band];
    }
    // Spread below the rounding of the values about their bands' means: equal values.
    if (FRanges.empty() || !(centred.Squares > EqualValues * level) || !(centred.Squares > 0)) {
        return result;
    }
    std::vector<double> wy(FOrder.size());
    for (std::size_t j = 0; j < wy.size(); ++j) {
        wy[j] = static_cast<double>(FWeights[j] * centred.Values[j]);
    }
    std::vector<std::vector<std::vector<std::complex<double>>>> valueSums(FRanges.size());
    for (std::size_t r = 0; r < FRanges.size(); ++r) {
        const std::span<const double> values(wy.data() + FRanges[r].From, FRanges[r].To - FRanges[r].From);
        // The values enter the products once and not in pairs, so the first FHarmonics plans are
        // enough; index m again stands for m + 1 times omega.
        for (unsigned m = 0; m < FHarmonics; ++m) {
            valueSums[r].push_back(FPlans[r][m]->Execute(values, threads));
        }
    }
    // One more than the multiples needed, as index 0 is the band's weight in one array and unused
    // in the other. Two harmonics give 5 and 3.
    const std::size_t weightsPerBand = 2 * std::size_t{FHarmonics} + 1;
    const std::size_t valuesPerBand = std::size_t{FHarmonics} + 1;
    // Each call has its own buffers and writes only element k of the results, so the threads do
    // not touch each other's data.
    ForEachIndex(count, threads, [&](std::size_t k) {
        std::vector<std::complex<long double>> weights(FRanges.size() * weightsPerBand);
        std::vector<std::complex<long double>> values(FRanges.size() * valuesPerBand);
        std::vector<TBandSums> bands;
        for (std::size_t r = 0; r < FRanges.size(); ++r) {
            std::complex<long double>* w = &weights[r * weightsPerBand];
            std::complex<long double>* v = &values[r * valuesPerBand];
            w[0] = FBandWeights[r];
            for (unsigned m = 1; m <= 2 * FHarmonics; ++m) {
                w[m] = std::complex<long double>(FWeightSums[r][m - 1][k]);
            }
            for (unsigned m = 1; m <= FHarmonics; ++m) {
                v[m] = std::complex<long double>(valueSums[r][m - 1][k]);
            }
            // The pointers stay good because weights and values got their full size above and are
            // not resized.
            bands.push_back({w, v});
        }
        const TSumsFit fit = FitFromSums(bands, FBandWeights, FTerms);
        // Columns left out also bring SmallestPivot below this bound, so a fit from the sums is
        // used only if it kept every column.
        if (fit.SmallestPivot < FragilePivot) {
            const TMultibandFit direct = DirectFit(centred, k);
            // The same weighted root mean square as in FitFromSums, with no division because the
            // bands' shares sum to 1. Bands is looked up by the caller's band number, FBandWeights
            // by the kept band's place.
            long double squares = 0;
            for (std::size_t r = 0; r < FRanges.size(); ++r) {
                const long double a = direct.Bands[FRanges[r].Band].Amplitude;
                squares += FBandWeights[r] * a * a;
            }
            result.Power[k] = direct.Power;
            result.Amplitude[k] = static_cast<double>(std::sqrt(squares));
            return;
        }
        result.Power[k] = static_cast<double>(fit.Explained / centred.Squares);
        result.Amplitude[k] = static_cast<double>(fit.Amplitude);
    });
    return result;
}

} // namespace zeltrovan

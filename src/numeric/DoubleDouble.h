#pragma once

namespace zeltrovan {

// Error-free transformations in plain double arithmetic (Dekker 1971, Knuth's TwoSum): a value
// as an unevaluated sum Hi + Lo of about 106 bits, the precision a point's phase needs on a
// late time axis, and far cheaper than extended arithmetic (a library call on aarch64). They
// rely on every product and sum being rounded where it is written: the files using them are
// built without contraction into fused multiply-adds.
struct TDoubleDouble {
    double Hi = 0;
    double Lo = 0;
};

inline TDoubleDouble SplitLongDouble(long double value) noexcept {
    const auto hi = static_cast<double>(value);
    return {hi, static_cast<double>(value - hi)};
}

inline TDoubleDouble TwoSum(double a, double b) noexcept {
    const double s = a + b;
    const double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

// a * b exactly, for |a|, |b| below 2^996.
inline TDoubleDouble TwoProduct(double a, double b) noexcept {
    constexpr double Splitter = 134217729.0; // 2^27 + 1
    const double p = a * b;
    const double ca = Splitter * a;
    const double ah = ca - (ca - a);
    const double al = a - ah;
    const double cb = Splitter * b;
    const double bh = cb - (cb - b);
    const double bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// (a.Hi + a.Lo) + (b.Hi + b.Lo) to about 106 bits.
inline TDoubleDouble Sum(TDoubleDouble a, TDoubleDouble b) noexcept {
    const TDoubleDouble s = TwoSum(a.Hi, b.Hi);
    return TwoSum(s.Hi, s.Lo + (a.Lo + b.Lo));
}

// (a.Hi + a.Lo) / b to about 106 bits.
inline TDoubleDouble Quotient(TDoubleDouble a, double b) noexcept {
    const double q = a.Hi / b;
    const TDoubleDouble p = TwoProduct(q, b);
    return TwoSum(q, (((a.Hi - p.Hi) - p.Lo) + a.Lo) / b);
}

// (a.Hi + a.Lo) (b.Hi + b.Lo) to about 106 bits, not normalised.
inline TDoubleDouble Product(TDoubleDouble a, TDoubleDouble b) noexcept {
    const TDoubleDouble p = TwoProduct(a.Hi, b.Hi);
    return {p.Hi, p.Lo + (a.Hi * b.Lo + a.Lo * b.Hi)};
}

} // namespace zeltrovan

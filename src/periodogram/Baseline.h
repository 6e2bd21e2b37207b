#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace zeltrovan {

// What prewhitening fits besides the sines and their offset: a polynomial of degree Degree in
// time (0: the offset alone) and, with SegmentGap, one zero point per run of times split at
// gaps longer than it (nights, seasons, instruments).
struct TBaselineOptions {
    std::size_t Degree = 0;
    std::optional<double> SegmentGap;
};

// The baseline's columns for one series, made orthonormal under the weights and to the
// constant, so that its fit and the sines' offset never compete: Fit is the weighted
// least-squares baseline of any values, without their mean.
class TBaseline {
  public:
    TBaseline(std::span<const double> times, std::span<const double> weights,
              const TBaselineOptions& options);
    bool Empty() const noexcept { return FColumns.empty(); }
    std::vector<double> Fit(std::span<const double> values) const;

  private:
    std::vector<double> FWeights;
    std::vector<std::vector<double>> FColumns;
};

} // namespace zeltrovan

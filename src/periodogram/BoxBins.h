#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace zeltrovan {

// Weighted sums of the points folded at one period up to each phase of a fine grid, for boxes
// of any duration from the sums at their edges: the edges fall on the grid, so each box costs
// two look-ups whatever it holds. The grid's cells are a fraction of the shortest epoch step,
// far finer than a duration, so a box holds about the points the rule puts in it: a scan that
// ranks periods by it and decides the best by the rule itself.
class TBoxBins {
  public:
    // Times from the first (ascending), values, weights (empty for equal ones), the grid's cell
    // and the reach of the boxes past either end of a period, both in the times' units.
    TBoxBins(std::span<const double> times, std::span<const double> values, std::span<const double> weights,
             double cell, double reach);

    double TotalWeight() const noexcept { return FTotalWeight; }
    double TotalValue() const noexcept { return FTotalValue; }

  private:
    friend class TBoxFold;

    std::span<const double> FTimes;
    std::span<const double> FValues;
    std::span<const double> FWeights;
    double FPerCell;
    std::size_t FReachCells;
    double FTotalWeight = 0;
    double FTotalValue = 0;
    double FLeastWeight = 0; // half the least point's
    // Running sums over time cells: the weight and weighted value of the points before each
    // cell's start, empty where the cells would be too many. In single precision, half the
    // memory to stream: they rank periods, and the periods that rank highest are decided by
    // the rule.
    std::vector<float> FTableWeight, FTableValue;
};

// The running sums at one period; a scan keeps one a thread.
class TBoxFold {
  public:
    // Through the table of running sums over time cells where that costs less than binning
    // each point.
    void Fold(const TBoxBins& bins, double period);

    // The weight and weighted value of the points whose phase is between from and to (in the
    // times' units, within the reach of the period's ends), edges rounded to the grid.
    double WeightBetween(double from, double to) const noexcept {
        return At(FWeight, to) - At(FWeight, from);
    }
    double ValueBetween(double from, double to) const noexcept { return At(FValue, to) - At(FValue, from); }
    // Half the least weight, or more where the sums' rounding may exceed it: a box with points
    // in it weighs more than that, however rounded (the few boxes of a point or two in a series
    // of millions are not told from empty ones).
    double LeastWeight() const noexcept { return FLeastWeight; }

  private:
    double At(const std::vector<double>& sums, double phase) const noexcept {
        return sums[static_cast<std::size_t>(phase * FPerCell + FOrigin)];
    }
    void ByTable(const TBoxBins& bins, double period, std::size_t cells);
    void ByPoints(const TBoxBins& bins, double period, std::size_t cells);

    double FPerCell = 1;
    double FOrigin = 0; // the place of phase 0, plus a half for rounding
    double FLeastWeight = 0;
    std::vector<double> FWeight, FValue; // by phase cell, from -reach to a period and reach on
    std::vector<float> FZeros;           // a cycle's cells of nothing, for passes short of runs
};

} // namespace zeltrovan

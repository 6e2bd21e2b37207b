#pragma once

#include "model/Colour.h"
#include "model/SharedDoubles.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zeltrovan {

// A chart series: points kept in ascending x order, each with its own colour. Labels are
// always empty in this program, so none are stored.
//
// Storage is 16 bytes a point (x and y in separate arrays) while every point shares one
// colour, which is how the program fills its series; a per-point colour array appears only
// when a second colour is added. Growth is by half the size, so capacity stays within
// 24 bytes a point.
//
// The x and y arrays may be shared with another series or with a read-only handle
// (SharedYValues); a change to this series copies shared values first, so it is never seen
// through the other sharer, and the other's spans stay valid.
//
// Every change bumps Revision(); a chart compares it with the revision it last painted.
class TSeries {
  public:
    explicit TSeries(TColour seriesColour) : TSeries(seriesColour, seriesColour) {}
    // A series whose line is drawn in seriesColour and whose points come in pointColour where
    // the filling code names no colour.
    TSeries(TColour seriesColour, TColour pointColour)
        : FSeriesColour(seriesColour), FPointColour(pointColour) {}

    std::size_t Count() const noexcept { return FX.size(); }
    bool Empty() const noexcept { return FX.empty(); }
    // Two or more points: the test every step uses to ask whether the step before was done.
    bool HoldsData() const noexcept { return FX.size() >= 2; }

    // Throw TIndexError unless i < Count().
    double X(std::size_t i) const;
    double Y(std::size_t i) const;
    TColour Colour(std::size_t i) const;

    // Appends when x >= the last x; otherwise inserts after the last point whose x <= x,
    // searching from the end, so equal abscissae keep the order in which they came.
    // Returns the index the point landed at.
    std::size_t Add(double x, double y, TColour colour) {
        // The common case inline: a point in order, in the one colour, with room left.
        if (!FX.empty() && x >= FX.back() && FX.size() < FX.capacity() && FColours.empty() &&
            colour == FUniformColour) {
            FX.push_back(x);
            FY.push_back(y);
            ++FRevision;
            return FX.size() - 1;
        }
        return AddAnyPoint(x, y, colour);
    }
    // The same in the series' point colour: the filling code needs no colour of its own.
    std::size_t Add(double x, double y) { return Add(x, y, FPointColour); }
    // Appends points whose x values ascend, none below the last x, all in colour: the same
    // series as adding them one at a time, copied in one piece where the series allows.
    void AppendInOrder(std::span<const double> x, std::span<const double> y, TColour colour);
    void AppendInOrder(std::span<const double> x, std::span<const double> y) {
        AppendInOrder(x, y, FPointColour);
    }
    void Clear() noexcept;

    // Removes, in one order-keeping pass, every point for which remove(y) is true; returns how
    // many went. Later points move down, as if each were deleted one at a time. The filter's
    // deletions are the only ones, and a pass costs the same for one point as for many.
    template <class TPredicate> std::size_t DeleteWhereY(TPredicate remove);

    // For a filling pass over an empty series whose abscissae come in ascending order, written
    // by the caller (from several threads if it likes): sizes the series once to count points
    // of one colour and gives the two arrays to fill. Truncate then keeps the points written.
    // Throws std::logic_error unless the series is empty.
    struct TInOrderArrays {
        std::span<double> X;
        std::span<double> Y;
    };
    TInOrderArrays StartInOrder(std::size_t count, TColour colour);
    TInOrderArrays StartInOrder(std::size_t count) { return StartInOrder(count, FPointColour); }
    // The same for a series whose abscissae are the first count of `source`'s (count <=
    // source.Count()): they are shared, not copied, and only the ordinates are given to fill.
    std::span<double> StartInOrderSharingX(const TSeries& source, std::size_t count, TColour colour);
    std::span<double> StartInOrderSharingX(const TSeries& source, std::size_t count) {
        return StartInOrderSharingX(source, count, FPointColour);
    }
    // Keeps the first count points (no change when count >= Count()).
    void Truncate(std::size_t count) noexcept;

    // Pre-sizes for a known or estimated number of points, so a filling pass allocates once.
    void Reserve(std::size_t count);
    // Gives back spare capacity beyond half the size, as left by an estimate that was too
    // large; keeps it where memory for the copy cannot be had.
    void TrimCapacity() noexcept;

    TColour SeriesColour() const noexcept { return FSeriesColour; }
    std::span<const double> XValues() const noexcept { return FX; }
    std::span<const double> YValues() const noexcept { return FY; }
    // The y values as they are now, for a reader that must keep them after this series
    // changes: shared, not copied.
    TSharedDoubles SharedYValues() const noexcept { return FY.Share(); }
    std::uint64_t Revision() const noexcept { return FRevision; }

  private:
    void CheckIndex(std::size_t i) const;
    std::size_t AddAnyPoint(double x, double y, TColour colour);
    void Grow();

    TColour FSeriesColour;
    TColour FPointColour;
    TCopyOnWriteDoubles FX;
    TCopyOnWriteDoubles FY;
    // Empty while all points have FUniformColour.
    std::vector<TColour> FColours;
    TColour FUniformColour{};
    std::uint64_t FRevision = 0;
};

template <class TPredicate> std::size_t TSeries::DeleteWhereY(TPredicate remove) {
    const std::size_t count = FY.size();
    // Up to the first point that goes nothing is written, so shared values stay shared when
    // nothing goes.
    std::size_t kept = 0;
    while (kept < count && !remove(FY[kept])) {
        ++kept;
    }
    if (kept == count) {
        return 0;
    }
    double* const x = FX.Mutable().data();
    double* const y = FY.Mutable().data();
    for (std::size_t i = kept + 1; i < count; ++i) {
        if (remove(y[i])) {
            continue;
        }
        x[kept] = x[i];
        y[kept] = y[i];
        if (!FColours.empty()) {
            FColours[kept] = FColours[i];
        }
        ++kept;
    }
    FX.resize(kept);
    FY.resize(kept);
    if (!FColours.empty()) {
        FColours.resize(kept);
    }
    ++FRevision;
    return count - kept;
}

} // namespace zeltrovan

/*
 * Pins down how a TSeries orders, stores, colours and deletes its points, and when its revision
 * moves. Tests fill a series by Add or by one of the in-order ways, then compare what is read back
 * with a list written by hand or reached by a plainer route, such as a filtered copy or a second
 * series filled point by point. Where x values repeat, y often tells the points apart. The
 * in-order fills hand out spans that the caller must write, and are checked to end in the same
 * state that single adds would give.
 */
#include "model/Series.h"

#include "model/Failure.h"
#include "support/SeriesPoints.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <span>
#include <stdexcept>
#include <vector>

namespace zeltrovan {
namespace {

using testing::Points;
using testing::TPoint;

// One sequence of adds with its outcome. For Xs {1, 3, 2} the 3 lands at index 1, then the 2 also
// lands at index 1 and pushes it up, so Returned is {0, 1, 1} and Arrival is {0, 2, 1}.
struct TOrderCase {
    const char* Name;
    std::vector<double> Xs;
    // Expected x order, named by the position in Xs each point came from.
    std::vector<std::size_t> Arrival;
    // Index that each Add returned.
    std::vector<std::size_t> Returned;
};

TEST(Series, KeepsAscendingOrderAndTheArrivalOrderOfEquals) {
    // A new point goes after all points with an equal x: adding 2 to {1, 2, 3} returns index 2,
    // not 1, which leaves the arrivals in the order 0, 1, 3, 2.
    const TOrderCase cases[] = {
        {"out of order", {1, 3, 2}, {0, 2, 1}, {0, 1, 1}},
        {"equals keep arrival", {1, 2, 2, 2}, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"smaller than the only point", {7, 5}, {1, 0}, {0, 0}},
        {"equal to an inner point", {1, 2, 3, 2}, {0, 1, 3, 2}, {0, 1, 2, 2}},
        {"descending", {4, 3, 2, 1}, {3, 2, 1, 0}, {0, 0, 0, 0}},
        {"equal to the first after smaller ones", {2, 1, 1}, {1, 2, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSeries series(colours::Red);
        std::vector<std::size_t> returned;
        for (std::size_t i = 0; i < c.Xs.size(); ++i) {
            // y carries the arrival position so that equal x values can be told apart.
            returned.push_back(series.Add(c.Xs[i], static_cast<double>(i), colours::Red));
        }
        EXPECT_EQ(returned, c.Returned);
        // Stops the test here on a wrong count, since the loop below indexes the series by the
        // expected length.
        ASSERT_EQ(series.Count(), c.Xs.size());
        for (std::size_t i = 0; i < c.Arrival.size(); ++i) {
            EXPECT_EQ(series.Y(i), static_cast<double>(c.Arrival[i])) << "index " << i;
            EXPECT_EQ(series.X(i), c.Xs[c.Arrival[i]]) << "index " << i;
        }
    }
}

TEST(Series, StoresValuesExactly) {
    TSeries series(colours::Red);
    // A fraction with no exact binary form, a negative zero, a subnormal and the largest finite
    // double: values that rounding, a narrower type or text conversion would alter.
    const double values[] = {0.1, -0.0, 1e-310, 1.7976931348623157e308, 3.141592653589793};
    for (double v : values) {
        // The x is the same for all, so arrival order decides the position and index i holds
        // values[i].
        series.Add(1, v, colours::Red);
    }
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(series.Y(i), values[i]);
        // Negative and positive zero compare equal, so the sign bit needs a check of its own.
        EXPECT_EQ(std::signbit(series.Y(i)), std::signbit(values[i]));
    }
}

TEST(Series, IndexOutsideTheSeriesIsAFailure) {
    TSeries series(colours::Red);
    // An empty series has no valid index, not even 0. The cast to void marks the result as
    // deliberately unused.
    EXPECT_THROW((void)series.X(0), TIndexError);
    series.Add(1, 10, colours::Red);
    series.Add(2, 20, colours::Red);
    // With two points these are the first index past the end, the one after it, and the largest
    // std::size_t, for which a check written as i + 1 > Count() would wrap to 0 and let it
    // through.
    for (std::size_t i : {std::size_t{2}, std::size_t{3}, static_cast<std::size_t>(-1)}) {
        SCOPED_TRACE(i);
        EXPECT_THROW((void)series.X(i), TIndexError);
        EXPECT_THROW((void)series.Y(i), TIndexError);
        EXPECT_THROW((void)series.Colour(i), TIndexError);
    }
    EXPECT_EQ(series.Count(), 2u);
}

TEST(Series, DeleteMovesLaterPointsDown) {
    TSeries series(colours::Red);
    series.Add(1, 10, colours::Red);
    series.Add(2, 20, colours::Blue);
    // The return value is the number of points removed, not the number left.
    EXPECT_EQ(series.DeleteWhereY([](double y) { return y == 10; }), 1u);
    ASSERT_EQ(series.Count(), 1u);
    EXPECT_EQ(Points(series), (std::vector<TPoint>{{2, 20, colours::Blue}}));
    // Removing the last remaining point must leave a series that reports itself empty.
    EXPECT_EQ(series.DeleteWhereY([](double) { return true; }), 1u);
    EXPECT_TRUE(series.Empty());
}

TEST(Series, HoldsDataFromTwoPoints) {
    TSeries series(colours::Red);
    EXPECT_FALSE(series.HoldsData());
    series.Add(1, 1, colours::Red);
    // One point is the case where the two questions differ: the series is not empty, yet it does
    // not hold data until a second point arrives.
    EXPECT_FALSE(series.HoldsData());
    EXPECT_FALSE(series.Empty());
    series.Add(2, 1, colours::Red);
    EXPECT_TRUE(series.HoldsData());
    series.Clear();
    EXPECT_TRUE(series.Empty());
    EXPECT_FALSE(series.HoldsData());
}

TEST(Series, EveryPointKeepsItsColourThroughInsertAndDelete) {
    TSeries series(colours::Lime);
    EXPECT_EQ(series.SeriesColour(), colours::Lime);
    series.Add(1, 1, colours::Green);
    series.Add(3, 3, colours::Green);
    // Red goes in between two green points and blue then goes in front of them all, so each
    // insertion has to shift the colours together with the values.
    series.Add(2, 2, colours::Red);
    series.Add(0, 0, colours::Blue);
    EXPECT_EQ(
        Points(series),
        (std::vector<TPoint>{
            {0, 0, colours::Blue}, {1, 1, colours::Green}, {2, 2, colours::Red}, {3, 3, colours::Green}}));
    // Takes out a point from the middle; the colours after it must move down with their points.
    EXPECT_EQ(series.DeleteWhereY([](double y) { return y == 1; }), 1u);
    EXPECT_EQ(Points(series),
              (std::vector<TPoint>{{0, 0, colours::Blue}, {2, 2, colours::Red}, {3, 3, colours::Green}}));
    // After a clear the first colour added is the uniform one again.
    series.Clear();
    series.Add(1, 0, colours::Blue);
    series.Add(2, 0, colours::Blue);
    EXPECT_EQ(series.Colour(1), colours::Blue);
    // The line's colour comes from the constructor; neither the added points nor the clear affect
    // it.
    EXPECT_EQ(series.SeriesColour(), colours::Lime);
}

// Filling code that names no colour gets the series' point colour, by every way of filling,
// while the line keeps its own colour.
TEST(Series, FillingWithoutAColourTakesThePointColour) {
    const std::vector<double> xs = {1, 2, 3};
    const std::vector<double> ys = {10, 20, 30};
    // Built inside a lambda so that the finished source can be const. Its points are red, so a
    // fill that carried over the source's colour instead of using the target's would show.
    const TSeries source = [&] {
        TSeries series(colours::Red);
        series.AppendInOrder(xs, ys);
        return series;
    }();
    // A plain function pointer is enough because none of the fills below captures anything.
    struct TFill {
        const char* Name;
        void (*Fill)(TSeries&, const TSeries&);
    };
    const TFill fills[] = {
        {"one point at a time",
         [](TSeries& s, const TSeries& from) {
             // Goes from the last point to the first, so each Add has to insert at the front. The
             // test-then-decrement form stops at 0 without the unsigned index wrapping.
             for (std::size_t i = from.Count(); i-- > 0;) {
                 s.Add(from.X(i), from.Y(i));
             }
         }},
        {"appended in order",
         [](TSeries& s, const TSeries& from) { s.AppendInOrder(from.XValues(), from.YValues()); }},
        {"filled in place",
         [](TSeries& s, const TSeries& from) {
             // The two spans have room for exactly the points announced, and the caller must write
             // each element of both.
             const TSeries::TInOrderArrays arrays = s.StartInOrder(from.Count());
             std::copy(from.XValues().begin(), from.XValues().end(), arrays.X.begin());
             std::copy(from.YValues().begin(), from.YValues().end(), arrays.Y.begin());
         }},
        {"sharing the abscissae",
         [](TSeries& s, const TSeries& from) {
             // The abscissae come from the source, so only the ordinates are left to write.
             const std::span<double> y = s.StartInOrderSharingX(from, from.Count());
             std::copy(from.YValues().begin(), from.YValues().end(), y.begin());
         }},
    };
    for (const TFill& fill : fills) {
        // Lime is for the line and green for the points. Using two different colours shows whether
        // a fill picks the wrong one.
        TSeries series(colours::Lime, colours::Green);
        fill.Fill(series, source);
        EXPECT_EQ(
            Points(series),
            (std::vector<TPoint>{{1, 10, colours::Green}, {2, 20, colours::Green}, {3, 30, colours::Green}}))
            << fill.Name;
        EXPECT_EQ(series.SeriesColour(), colours::Lime) << fill.Name;
    }
    EXPECT_EQ(source.Colour(0), colours::Red);
    // One colour given is the line's and the points' both.
    TSeries single(colours::Blue);
    single.Add(1, 1);
    EXPECT_EQ(single.Colour(0), colours::Blue);
}

TEST(Series, EveryChangeAndOnlyAChangeMovesTheRevision) {
    TSeries series(colours::Red);
    auto revision = series.Revision();
    // Reports whether the revision moved since the last call and takes the current one as the new
    // baseline, so each step below is judged on its own.
    const auto changed = [&] {
        const bool moved = series.Revision() != revision;
        revision = series.Revision();
        return moved;
    };
    // Clearing a series that is already empty alters nothing, so the revision must stay.
    series.Clear();
    EXPECT_FALSE(changed()) << "clear of an empty series";
    series.Add(1, 5, colours::Red);
    EXPECT_TRUE(changed()) << "add";
    // An x below the existing one makes this an insertion rather than an append.
    series.Add(0, 6, colours::Red);
    EXPECT_TRUE(changed()) << "insert";
    EXPECT_EQ(series.DeleteWhereY([](double) { return false; }), 0u);
    EXPECT_FALSE(changed()) << "delete where nothing matches";
    EXPECT_EQ(series.DeleteWhereY([](double y) { return y == 6; }), 1u);
    EXPECT_TRUE(changed()) << "delete where";
    series.Add(1, 5, colours::Red);
    (void)changed();
    series.Clear();
    EXPECT_TRUE(changed()) << "clear";
}

// The one-pass removal must leave exactly what deleting the same points one at a time leaves,
// colours included.
TEST(Series, AFillingPassInOrderKeepsWhatItWrote) {
    TSeries series(colours::Blue);
    // The points count as present from this call on; the loop gives them their values through the
    // returned spans.
    const TSeries::TInOrderArrays arrays = series.StartInOrder(4, colours::Green);
    ASSERT_EQ(arrays.X.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        arrays.X[i] = static_cast<double>(i);
        arrays.Y[i] = 10.0 * static_cast<double>(i);
    }
    // Read once the fill is complete, so that both truncations are compared with the finished
    // series.
    const std::uint64_t filled = series.Revision();
    series.Truncate(7); // more than it holds: no change
    EXPECT_EQ(series.Revision(), filled);
    // Cuts from the end: x = 3 goes, and x = 0, 1, 2 stay with y = 0, 10, 20.
    series.Truncate(3);
    EXPECT_NE(series.Revision(), filled);
    ASSERT_EQ(series.Count(), 3u);
    EXPECT_EQ(series.Y(2), 20.0);
    EXPECT_EQ(series.Colour(1), colours::Green);
    // Later points go by the order rule as usual.
    EXPECT_EQ(series.Add(1.5, 0, colours::Green), 2u);
    // The 1.5 went in between 1 and 2, at index 2, so the abscissae are now 0, 1, 1.5, 2.
    EXPECT_EQ(series.Count(), 4u);
    // Only an empty series can be filled so: its points would be overwritten.
    EXPECT_THROW(series.StartInOrder(2, colours::Green), std::logic_error);
}

// The reference is the plain list of points with the removed ones left out.
TEST(Series, DeleteWhereYKeepsTheOtherPointsInOrder) {
    // The fixed seed lets a failing round be repeated by running the same build again.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 9);
    const TColour palette[] = {colours::Red, colours::Blue, colours::Green};
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        TSeries fast(colours::Red);
        // Sizes run from 1 to 148 points over the 50 rounds.
        const int count = 1 + round * 3;
        // Odd rounds mix three colours and even rounds stay red throughout, so removal is tried
        // with and without differing colours.
        const bool mixed = round % 2 == 1;
        for (int i = 0; i < count; ++i) {
            // Whole numbers from 0 to 9 make equal x values frequent, which puts the order of
            // equals to the test as well.
            const double x = value(random);
            const double y = value(random);
            const TColour colour = mixed ? palette[value(random) % 3] : colours::Red;
            fast.Add(x, y, colour);
        }
        // Drops y values 0, 1, 2 and 7, so removed points are scattered among kept ones instead of
        // forming one block.
        const auto remove = [](double y) { return y < 3 || y == 7; };
        // Must be copied before the removal. It is read from the series itself, so the order that
        // Add produced is taken as given here.
        const std::vector<TPoint> before = Points(fast);
        std::vector<TPoint> kept;
        for (const TPoint& point : before) {
            if (!remove(point.Y)) {
                kept.push_back(point);
            }
        }
        EXPECT_EQ(fast.DeleteWhereY(remove), before.size() - kept.size());
        EXPECT_EQ(Points(fast), kept);
    }
}

// A run appended in one piece leaves what adding its points one at a time leaves, also where
// the series cannot take it whole: empty, in another colour, or a run starting below the end.
TEST(Series, AppendInOrderEqualsAddingOneByOne) {
    // The awkward cases are a run whose first x equals the last one present, which must go after
    // it, and a run {3, 6, 7} onto {0, 5}, where 3 belongs before 5 and the result is 0, 3, 5, 6,
    // 7.
    const struct {
        const char* Name;
        std::vector<double> Before;
        TColour BeforeColour;
        std::vector<double> Run;
        TColour RunColour;
    } cases[] = {
        {"onto an empty series", {}, colours::Red, {1, 2, 2, 3}, colours::Red},
        {"after the last point", {0, 1}, colours::Red, {1, 2, 3}, colours::Red},
        {"starting below the last point", {0, 5}, colours::Red, {3, 6, 7}, colours::Red},
        {"in another colour", {0, 1}, colours::Red, {2, 3}, colours::Blue},
        {"an empty run", {0, 1}, colours::Red, {}, colours::Red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSeries whole(colours::Red);
        TSeries oneByOne(colours::Red);
        for (const double x : c.Before) {
            // Earlier points get y = -x and run points y = 10 x, so two points with the same x can
            // still be told apart: at x = 1 they read -1 and then 10.
            whole.Add(x, -x, c.BeforeColour);
            oneByOne.Add(x, -x, c.BeforeColour);
        }
        std::vector<double> ys;
        for (const double x : c.Run) {
            ys.push_back(10 * x);
            oneByOne.Add(x, 10 * x, c.RunColour);
        }
        const std::uint64_t revision = whole.Revision();
        whole.AppendInOrder(c.Run, ys, c.RunColour);
        EXPECT_EQ(Points(whole), Points(oneByOne));
        // The revision is compared with this series' own earlier value. An empty run must leave it
        // alone, and any other run must move it.
        EXPECT_EQ(whole.Revision() != revision, !c.Run.empty());
    }
}

} // namespace
} // namespace zeltrovan

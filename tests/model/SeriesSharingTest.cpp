// Series that share their values: a change to one sharer is never seen through another, the
// other's spans stay valid, and the changed series ends as the same change leaves an unshared
// series.
#include "model/Series.h"
#include "support/SeriesPoints.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace zeltrovan {
namespace {

using testing::Points;
using testing::TPoint;

std::vector<double> Copy(std::span<const double> values) {
    return {values.begin(), values.end()};
}

// Six points x = 0..5, y = 10 x, with room for far more: spare room that a sharer must not
// give back.
void FillSource(TSeries& series) {
    series.Reserve(1000);
    for (int i = 0; i < 6; ++i) {
        series.Add(i, 10.0 * i, colours::Blue);
    }
}

// The first `count` abscissae of `source`, shared, with y = -x.
void FillSharer(TSeries& series, const TSeries& source, std::size_t count) {
    const std::span<double> y = series.StartInOrderSharingX(source, count, colours::Green);
    for (std::size_t i = 0; i < count; ++i) {
        y[i] = -source.X(i);
    }
}

struct TMutation {
    const char* Name;
    std::function<void(TSeries&)> Apply;
};

const TMutation Mutations[] = {
    {"add in order", [](TSeries& s) { s.Add(100, 1, colours::Green); }},
    {"add in another colour", [](TSeries& s) { s.Add(100, 1, colours::Red); }},
    {"add out of order", [](TSeries& s) { s.Add(0.5, 1, colours::Green); }},
    {"add many",
     [](TSeries& s) {
         for (int i = 0; i < 1000; ++i) {
             s.Add(100 + i, i, colours::Green);
         }
     }},
    {"clear", [](TSeries& s) { s.Clear(); }},
    {"delete where y is the first's",
     [](TSeries& s) { s.DeleteWhereY([y = s.Y(0)](double v) { return v == y; }); }},
    {"delete where y is the last's",
     [](TSeries& s) { s.DeleteWhereY([y = s.Y(s.Count() - 1)](double v) { return v == y; }); }},
    {"delete where y", [](TSeries& s) { s.DeleteWhereY([](double y) { return y == 20 || y == -3; }); }},
    {"delete where y, nothing", [](TSeries& s) { s.DeleteWhereY([](double) { return false; }); }},
    {"truncate", [](TSeries& s) { s.Truncate(2); }},
    {"truncate, then add",
     [](TSeries& s) {
         s.Truncate(2);
         s.Add(7, 7, colours::Green);
     }},
    {"reserve", [](TSeries& s) { s.Reserve(5000); }},
    {"reserve, then add",
     [](TSeries& s) {
         s.Reserve(5000);
         s.Add(100, 1, colours::Green);
     }},
    {"trim capacity", [](TSeries& s) { s.TrimCapacity(); }},
    {"reserve, then trim capacity",
     [](TSeries& s) {
         s.Reserve(5000);
         s.TrimCapacity();
     }},
    {"append a run in order",
     [](TSeries& s) {
         const double x[] = {100, 101, 102};
         const double y[] = {1, 2, 3};
         s.AppendInOrder(x, y, colours::Green);
     }},
    {"clear, then fill in order",
     [](TSeries& s) {
         s.Clear();
         const TSeries::TInOrderArrays arrays = s.StartInOrder(3, colours::Red);
         for (std::size_t i = 0; i < 3; ++i) {
             arrays.X[i] = 50.0 + static_cast<double>(i);
             arrays.Y[i] = 1;
         }
     }},
};

// What the mutation leaves on a series holding the same points without sharing any.
std::vector<TPoint> Unshared(const std::vector<TPoint>& points, const TMutation& mutation) {
    TSeries series(colours::Lime);
    for (const TPoint& p : points) {
        series.Add(p.X, p.Y, p.Colour);
    }
    mutation.Apply(series);
    return Points(series);
}

// The values and the span of a series as they were before a sharer changed.
struct TSnapshot {
    explicit TSnapshot(const TSeries& series)
        : Kept(Points(series)), XData(series.XValues().data()), YData(series.YValues().data()),
          X(Copy(series.XValues())), Y(Copy(series.YValues())) {}

    void ExpectStill(const TSeries& series) const {
        EXPECT_EQ(Points(series), Kept);
        // The spans taken before the change still hold the values (a stale one would read
        // freed memory: the sanitizer build reports it).
        EXPECT_EQ(series.XValues().data(), XData);
        EXPECT_EQ(series.YValues().data(), YData);
        EXPECT_EQ(std::vector<double>(XData, XData + X.size()), X);
        EXPECT_EQ(std::vector<double>(YData, YData + Y.size()), Y);
    }

    std::vector<TPoint> Kept;
    const double* XData;
    const double* YData;
    std::vector<double> X;
    std::vector<double> Y;
};

TEST(SeriesSharing, AChangeToEitherSharerLeavesTheOtherAsItWas) {
    // The sharer takes all of the source's abscissae, or the first ones only.
    for (const std::size_t shared : {std::size_t{6}, std::size_t{4}}) {
        for (const TMutation& mutation : Mutations) {
            for (const bool changeSource : {true, false}) {
                SCOPED_TRACE(std::string(mutation.Name) +
                             (changeSource ? ", source changed" : ", sharer changed") + ", " +
                             std::to_string(shared) + " shared");
                TSeries source(colours::Blue);
                FillSource(source);
                TSeries sharer(colours::Lime);
                FillSharer(sharer, source, shared);
                ASSERT_EQ(sharer.XValues().data(), source.XValues().data());
                const TSharedDoubles sourceY = source.SharedYValues();
                const TSharedDoubles sharerY = sharer.SharedYValues();
                ASSERT_EQ(sourceY.data(), source.YValues().data());

                TSeries& changed = changeSource ? source : sharer;
                const TSeries& kept = changeSource ? sharer : source;
                const TSnapshot before(kept);
                const std::vector<TPoint> expected = Unshared(Points(changed), mutation);
                const std::vector<double> changedY = Copy(changed.YValues());

                mutation.Apply(changed);
                before.ExpectStill(kept);
                EXPECT_EQ(Points(changed), expected);
                // The read-only handle on the changed series' ordinates keeps what it saw.
                EXPECT_EQ(changeSource ? sourceY : sharerY, changedY);
            }
        }
    }
}

TEST(SeriesSharing, TheLastSharerOfALongerArrayAddsAfterItsOwnPoints) {
    TSeries source(colours::Blue);
    FillSource(source);
    TSeries sharer(colours::Lime);
    FillSharer(sharer, source, 4);
    source.Clear(); // the sharer alone holds all six abscissae now, of which four are its own
    EXPECT_EQ(sharer.Add(9, 1, colours::Green), 4u);
    EXPECT_EQ(sharer.Add(3.5, 2, colours::Green), 4u);
    EXPECT_EQ(Copy(sharer.XValues()), (std::vector<double>{0, 1, 2, 3, 3.5, 9}));
    EXPECT_EQ(Copy(sharer.YValues()), (std::vector<double>{0, -1, -2, -3, 2, 1}));
}

TEST(SeriesSharing, AReadOnlyHandleOutlivesTheSeriesItCameFrom) {
    TSharedDoubles kept;
    {
        TSeries series(colours::Blue);
        FillSource(series);
        kept = series.SharedYValues();
        series.Add(0.5, 7, colours::Blue);
    }
    EXPECT_EQ(kept, (std::vector<double>{0, 10, 20, 30, 40, 50}));
    const std::span<const double> view = kept;
    EXPECT_EQ(view.size(), 6u);
    EXPECT_EQ(kept[5], 50);
}

TEST(SeriesSharing, SharingMoreAbscissaeThanTheSourceHoldsIsRefused) {
    TSeries source(colours::Blue);
    FillSource(source);
    TSeries sharer(colours::Lime);
    EXPECT_THROW(sharer.StartInOrderSharingX(source, 7, colours::Green), std::logic_error);
    EXPECT_TRUE(sharer.Empty());
    FillSharer(sharer, source, 2);
    EXPECT_THROW(sharer.StartInOrderSharingX(source, 2, colours::Green), std::logic_error);
}

} // namespace
} // namespace zeltrovan

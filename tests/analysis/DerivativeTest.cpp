/*
 * Drives Button5Click on small hand-made series and checks the derivative it leaves in Series4,
 * the outcome it returns and the texts that reach the sink. The fixture gives each test fresh
 * data, but calls within one test share it: a completed run replaces Series4, while the texts pile
 * up. Points are compared exactly, so the inputs are chosen for quotients whose rounding is known.
 */
#include "analysis/Actions.h"
#include "model/Failure.h"
#include "support/RecordingSink.h"
#include "support/SeriesFill.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace zeltrovan {
namespace {

using testing::Fill;
using testing::TRecordingSink;

struct TPoint {
    double X;
    double Y;
    // Compares the doubles with plain ==, without tolerance: 0 equals -0, and a NaN would never
    // match.
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

std::vector<TPoint> Points(const TSeries& series) {
    std::vector<TPoint> points;
    for (std::size_t i = 0; i < series.Count(); ++i) {
        points.push_back({series.X(i), series.Y(i)});
    }
    return points;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TPoint;
// without it a failed comparison would print raw bytes.
void PrintTo(const TPoint& p, std::ostream* os) {
    *os << "(" << p.X << ", " << p.Y << ")";
}

const char* const NotProcessed = "Файл не обработан!";

// The time must come already formatted, with the separator in place, because the whole text is
// compared byte for byte, including the order \n\r.
std::string EqualTimes(const std::string& time) {
    return "Два подряд одинаковых значения времени:\n\r" + time +
           "\n\rИзвините, бесконечных производных не берём.";
}

class DerivativeTest : public ::testing::Test {
  protected:
    TWorkData Data;
    TRecordingSink Messages;
};

TEST_F(DerivativeTest, PlacesEachDifferenceQuotientAtTheLeftEndOfItsInterval) {
    Fill(Data.Series1, {{0, 0}, {1, 2}, {3, 3}});
    EXPECT_EQ(Button5Click(Data, '.', Messages), TOutcome::Completed);
    // (2 - 0) / (1 - 0) = 2 stands at 0 and (3 - 2) / (3 - 1) = 0.5 at 1; the last time starts no
    // interval, so three points give two.
    EXPECT_EQ(Points(Data.Series4), (std::vector<TPoint>{{0, 2}, {1, 0.5}}));
    EXPECT_TRUE(Messages.Texts.empty());
    EXPECT_EQ(Data.Series4.Colour(0), colours::Blue);
}

TEST_F(DerivativeTest, IsExactForASquareOnUnequalSpacing) {
    // (b^2 - a^2) / (b - a) = a + b, and every value here is exact in binary.
    Fill(Data.Series1, {{0, 0}, {0.5, 0.25}, {2, 4}, {3.25, 10.5625}});
    Button5Click(Data, '.', Messages);
    EXPECT_EQ(Points(Data.Series4), (std::vector<TPoint>{{0, 0.5}, {0.5, 2.5}, {2, 5.25}}));
}

TEST_F(DerivativeTest, TakesBothDifferencesInExtendedPrecision) {
    // 1e16 - 1 has no double; rounded to 1e16 before the division by 3 the rise would give
    // 3333333333333333.5 instead of the exact quotient. Likewise the run 2^53 + 1, rounded to
    // 2^53, would make the quotient 1 + 2^-52 instead of 1.
    Fill(Data.Series1, {{0, 1}, {3, 1e16}, {6, 1}});
    Button5Click(Data, '.', Messages);
    EXPECT_EQ(Points(Data.Series4), (std::vector<TPoint>{{0, 3333333333333333}, {3, -3333333333333333}}));

    Data.Series1.Clear();
    // The rise is 2^53 + 2 and the run 2^53 + 1, so the quotient exceeds 1 by about 2^-53, half
    // the gap to the next double, and must round to 1.
    Fill(Data.Series1, {{1, 0}, {0x1p53 + 2, 0x1p53 + 2}});
    Button5Click(Data, '.', Messages);
    EXPECT_EQ(Points(Data.Series4), (std::vector<TPoint>{{1, 1}}));
}

TEST_F(DerivativeTest, StopsAtEqualTimesKeepingThePointsBefore) {
    Fill(Data.Series1, {{0, 0}, {1, 1}, {1, 5}, {2, 6}});
    EXPECT_EQ(Button5Click(Data, '.', Messages), TOutcome::Stopped);
    // Only the interval from 0 to 1 is kept: the pair at time 1 ends the loop, so the valid
    // interval from 1 to 2 is never reached.
    EXPECT_EQ(Points(Data.Series4), (std::vector<TPoint>{{0, 1}}));
    EXPECT_EQ(Messages.Texts, (std::vector<std::string>{EqualTimes("1")}));
}

TEST_F(DerivativeTest, QuotesTheEqualTimeInTheGeneralFormatWithTheSeparator) {
    Fill(Data.Series1, {{1e-5, 0}, {1e-5, 1}});
    EXPECT_EQ(Button5Click(Data, ',', Messages), TOutcome::Stopped);
    EXPECT_TRUE(Data.Series4.Empty());

    Data.Series1.Clear();
    Fill(Data.Series1, {{0, 0}, {2.5, 1}, {2.5, 2}});
    Button5Click(Data, ',', Messages);
    // Both runs report to the same sink, so both texts are expected in order; only 2.5 has a
    // decimal separator to show as a comma.
    EXPECT_EQ(Messages.Texts, (std::vector<std::string>{EqualTimes("1E-5"), EqualTimes("2,5")}));
}

TEST_F(DerivativeTest, WithoutTwoPointsShowsTheMessageAndChangesNothing) {
    Fill(Data.Series1, {{0, 1}});
    // Results of two points each are put in place so that the counts below show that the check
    // comes before any clearing.
    Fill(Data.Series4, {{5, 5}, {6, 6}});
    Fill(Data.Series5, {{7, 7}, {8, 8}});
    EXPECT_EQ(Button5Click(Data, '.', Messages), TOutcome::Stopped);
    EXPECT_EQ(Messages.Texts, (std::vector<std::string>{NotProcessed}));
    EXPECT_EQ(Data.Series4.Count(), 2u);
    EXPECT_EQ(Data.Series5.Count(), 2u);
}

TEST_F(DerivativeTest, ClearsEarlierResultsEvenOfASinglePoint) {
    // Two points give one derivative point: a second run must replace it, not add beside it.
    Fill(Data.Series1, {{0, 0}, {2, 3}});
    Fill(Data.Series5, {{9, 9}});
    // These belong to later steps: a new derivative empties Series5 but must leave the residuals
    // and the mean alone.
    Data.State.Residuals = {1, 2, 3};
    Data.State.DerivMean = 4;
    Button5Click(Data, '.', Messages);
    Button5Click(Data, '.', Messages);
    EXPECT_EQ(Points(Data.Series4), (std::vector<TPoint>{{0, 1.5}}));
    EXPECT_TRUE(Data.Series5.Empty());
    EXPECT_EQ(Data.State.Residuals, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Data.State.DerivMean, 4);
}

TEST_F(DerivativeTest, OverflowEndsTheActionKeepingThePointsAdded) {
    // The slopes are 1, about 1e308 and then -2e308, which no double holds (the limit is about
    // 1.8e308), so the third interval throws and the fourth is not reached.
    Fill(Data.Series1, {{0, 0}, {1, 1}, {2, 1e308}, {3, -1e308}, {4, 0}});
    EXPECT_THROW(Button5Click(Data, '.', Messages), TFloatFault);
    EXPECT_EQ(Points(Data.Series4), (std::vector<TPoint>{{0, 1}, {1, 1e308}}));
}

TEST_F(DerivativeTest, TinyQuotientsUnderflowSilently) {
    // The quotient is 1e-600, far below the smallest subnormal double, so it becomes 0; unlike
    // overflow this is no fault.
    Fill(Data.Series1, {{0, 0}, {1e300, 1e-300}});
    EXPECT_EQ(Button5Click(Data, '.', Messages), TOutcome::Completed);
    ASSERT_EQ(Data.Series4.Count(), 1u);
    EXPECT_EQ(Data.Series4.Y(0), 0.0);
}

} // namespace
} // namespace zeltrovan

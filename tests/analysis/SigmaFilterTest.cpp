#include "analysis/Actions.h"
#include "model/Failure.h"
#include "support/RecordingSink.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace zeltrovan {
namespace {

using testing::TRecordingSink;

// A derivative with the given values at times 0, 1, 2, ...
void FillDerivative(TSeries& series, const std::vector<double>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        series.Add(static_cast<double>(i), values[i], colours::Blue);
    }
}

std::vector<double> Repeated(std::size_t count, double value, std::vector<double> tail = {}) {
    std::vector<double> values(count, value);
    values.insert(values.end(), tail.begin(), tail.end());
    return values;
}

struct TSigmaCase {
    const char* Name;
    std::vector<double> Values;
    double Mean;
    double StdDev;
    std::size_t Removed;
};

class SigmaFilterTest : public ::testing::Test {
  protected:
    TWorkData Data;
    TRecordingSink Messages;
};

TEST_F(SigmaFilterTest, RemovesOnlyPointsBeyondThreeDeviations) {
    const TSigmaCase cases[] = {
        // Mean 22, deviation about 44: 100 lies 78 away, inside the limit of about 131.
        {"one to four and 100", {1, 2, 3, 4, 100}, 22, std::sqrt(1902.5), 0},
        // Limit about 6.5, the ten lies about 9.5 away.
        {"twenty zeros and a ten", Repeated(20, 0, {10}), 10.0 / 21, std::sqrt(100.0 / 21), 1},
        // Limit about 9.49, the ten lies 9 away and stays.
        {"nine zeros and a ten", Repeated(9, 0, {10}), 1, std::sqrt(10.0), 0},
        // Close to the limit on either side: 2.95 deviations stay, 3.02 go.
        {"nine zeros, a two and a ten", Repeated(9, 0, {2, 10}), 12.0 / 11, std::sqrt(100.0 / 11), 0},
        {"ten zeros and a ten", Repeated(10, 0, {10}), 10.0 / 11, std::sqrt(100.0 / 11), 1},
        // Equal values whose sums are exact: mean that value, deviation exactly 0.
        {"equal halves", Repeated(7, 0.5), 0.5, 0, 0},
        {"equal twos", Repeated(1000, 2), 2, 0, 0},
    };
    for (const TSigmaCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Data.Series4.Clear();
        Messages.Texts.clear();
        FillDerivative(Data.Series4, c.Values);
        EXPECT_EQ(Button6Click(Data, Messages), TOutcome::Completed);
        EXPECT_NEAR(Data.State.DerivMean, c.Mean, 1e-15 * std::fabs(c.Mean));
        EXPECT_NEAR(Data.State.DerivStdDev, c.StdDev, 1e-15 * c.StdDev);
        EXPECT_EQ(Data.Series4.Count(), c.Values.size() - c.Removed);
        EXPECT_EQ(Messages.Texts, (std::vector<std::string>{"Убрано точек: " + std::to_string(c.Removed)}));
    }
}

TEST_F(SigmaFilterTest, EqualValuesNeverFailAndLoseNoPoint) {
    // The extended sum of many equal values is inexact, so the mean may be a bit off the
    // value and the deviation a hair above 0; either way every point stays. The second case
    // has a stored mean one bit off the value.
    struct TEqualCase {
        double Value;
        std::size_t Count;
    };
    const TEqualCase cases[] = {
        {0.1, 100'000},      {0.3, 99'999},     {0x1.1d698706107f5p+3, 153'428},
        {-7.3e-301, 50'001}, {1.7e308, 20'000}, {0x1.fffffffffffffp-1022, 30'000},
        {-2.2e-5, 2},
    };
    for (const TEqualCase& c : cases) {
        SCOPED_TRACE(c.Value);
        Data.Series4.Clear();
        Messages.Texts.clear();
        FillDerivative(Data.Series4, Repeated(c.Count, c.Value));
        EXPECT_EQ(Button6Click(Data, Messages), TOutcome::Completed);
        EXPECT_EQ(Data.Series4.Count(), c.Count);
        EXPECT_EQ(Messages.Texts, (std::vector<std::string>{"Убрано точек: 0"}));
        EXPECT_NEAR(Data.State.DerivMean, c.Value, 1e-14 * std::fabs(c.Value));
        EXPECT_LT(Data.State.DerivStdDev, 1e-14 * std::fabs(c.Value));
    }
}

TEST_F(SigmaFilterTest, TheMeanIsTheSumOverTheCount) {
    // An irregular series whose mean, taken as the plain extended sum over n, rounds to the
    // correctly rounded mean; shifting the values by the first one before summing gives the
    // double one bit below.
    std::mt19937_64 random(21);
    std::vector<double> values(5000);
    for (double& v : values) {
        v = std::ldexp(static_cast<double>(random() >> 11), -53) * 3 - 1;
    }
    FillDerivative(Data.Series4, values);
    Button6Click(Data, Messages);
    EXPECT_EQ(Data.State.DerivMean, 0x1.f3821b02ec807p-2);
}

TEST_F(SigmaFilterTest, ALargeCommonOffsetKeepsTheSpread) {
    // A one-pass formula loses the spread of 1e9 + small steps entirely; two passes keep it.
    std::vector<double> values;
    for (int i = 0; i < 100; ++i) {
        values.push_back(1e9 + (i % 2 == 0 ? 0.25 : -0.25));
    }
    values[50] = 1e9 + 3;
    FillDerivative(Data.Series4, values);
    Button6Click(Data, Messages);
    EXPECT_NEAR(Data.State.DerivMean, 1e9 + 0.0275, 1e-6);
    EXPECT_NEAR(Data.State.DerivStdDev, 0.390698351698855, 1e-9);
    EXPECT_EQ(Messages.Texts, (std::vector<std::string>{"Убрано точек: 1"}));
    EXPECT_EQ(Data.Series4.Count(), 99u);
}

TEST_F(SigmaFilterTest, KeepsTheOrderOfTheRemainingPoints) {
    FillDerivative(Data.Series4, Repeated(20, 0, {10}));
    Data.Series4.Add(-1, -10, colours::Blue); // first point, outlier too
    Button6Click(Data, Messages);
    ASSERT_EQ(Data.Series4.Count(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(Data.Series4.X(i), static_cast<double>(i));
    }
}

TEST_F(SigmaFilterTest, WithoutADerivativeShowsTheMessageAndChangesNothing) {
    Data.State.DerivMean = 5;
    FillDerivative(Data.Series4, {1});
    EXPECT_EQ(Button6Click(Data, Messages), TOutcome::Stopped);
    EXPECT_EQ(Messages.Texts, (std::vector<std::string>{"\"Не взята производная (Кнопка \"ПРОИЗВОДНАЯ\")"}));
    EXPECT_EQ(Data.State.DerivMean, 5);
}

TEST_F(SigmaFilterTest, DeviationOverflowFailsAfterTheMeanWasStored) {
    Data.State.DerivMean = 5;
    Data.State.DerivStdDev = 7;
    FillDerivative(Data.Series4, {-1.7e308, 1.7e308, 1.7e308, -1.7e308});
    EXPECT_THROW(Button6Click(Data, Messages), TFloatFault);
    EXPECT_EQ(Data.State.DerivMean, 0);
    EXPECT_EQ(Data.State.DerivStdDev, 7);
    EXPECT_EQ(Data.Series4.Count(), 4u);
    EXPECT_TRUE(Messages.Texts.empty());
}

} // namespace
} // namespace zeltrovan

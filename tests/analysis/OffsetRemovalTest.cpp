#include "analysis/Actions.h"
#include "model/Failure.h"
#include "support/RecordingSink.h"
#include "support/SeriesFill.h"

#include <gtest/gtest.h>
#include <vector>

namespace zeltrovan {
namespace {

using testing::Fill;
using testing::TRecordingSink;

class OffsetRemovalTest : public ::testing::Test {
  protected:
    TWorkData Data;
    TRecordingSink Messages;
};

TEST_F(OffsetRemovalTest, WithoutAThreeSigmaRunCopiesTheDerivative) {
    Fill(Data.Series4, {{0, 1.5}, {1, -2}, {4, 3}});
    EXPECT_EQ(Button7Click(Data, Messages), TOutcome::Completed);
    ASSERT_EQ(Data.Series5.Count(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Data.Series5.X(i), Data.Series4.X(i));
        EXPECT_EQ(Data.Series5.Y(i), Data.Series4.Y(i));
        EXPECT_EQ(Data.Series5.Colour(i), colours::Green);
    }
    EXPECT_EQ(Data.State.Residuals, (std::vector<double>{1.5, -2, 3}));
    EXPECT_TRUE(Messages.Texts.empty());
}

TEST_F(OffsetRemovalTest, SubtractsTheMeanOfTheUnfilteredDerivative) {
    std::vector<double> values(20, 0.0);
    values.push_back(10);
    for (std::size_t i = 0; i < values.size(); ++i) {
        Data.Series4.Add(static_cast<double>(i), values[i], colours::Blue);
    }
    Button6Click(Data, Messages); // removes the ten, keeps its share in the mean
    Button7Click(Data, Messages);
    const double mean = Data.State.DerivMean;
    EXPECT_NEAR(mean, 10.0 / 21, 1e-16);
    EXPECT_EQ(Data.State.Residuals, std::vector<double>(20, -mean));
    ASSERT_EQ(Data.Series5.Count(), 20u);
    EXPECT_EQ(Data.Series5.X(19), 19.0);
    EXPECT_EQ(Data.Series5.Y(19), -mean);
}

#if defined(__x86_64__)
// Pins the bits of the 80-bit extended type; a wider long double rounds once and differs.
TEST_F(OffsetRemovalTest, SubtractsInExtendedPrecision) {
    // 1 - m is 1 + 2^-53 + 2^-80: rounded to 64 bits it is the halfway point 1 + 2^-53, which
    // goes to the even 1; a subtraction in double would round straight up to 1 + 2^-52.
    Fill(Data.Series4, {{0, 1}, {1, 1}});
    Data.State.DerivMean = -(0x1p-53 + 0x1p-80);
    Button7Click(Data, Messages);
    EXPECT_EQ(Data.State.Residuals, (std::vector<double>{1, 1}));
}
#endif

TEST_F(OffsetRemovalTest, ReplacesEarlierResultsEvenOfASinglePoint) {
    Fill(Data.Series4, {{0, 4}, {1, 6}});
    Fill(Data.Series5, {{0.5, 100}});
    Data.State.Residuals = {7, 8, 9, 10};
    Data.State.DerivMean = 5;
    Button7Click(Data, Messages);
    EXPECT_EQ(Data.Series5.Count(), 2u);
    EXPECT_EQ(Data.Series5.Y(0), -1);
    EXPECT_EQ(Data.Series5.Y(1), 1);
    EXPECT_EQ(Data.State.Residuals, (std::vector<double>{-1, 1}));
}

TEST_F(OffsetRemovalTest, WithoutADerivativeShowsTheMessageAndChangesNothing) {
    Fill(Data.Series4, {{0, 4}});
    Fill(Data.Series5, {{0, 1}, {1, 2}});
    Data.State.Residuals = {1, 2};
    EXPECT_EQ(Button7Click(Data, Messages), TOutcome::Stopped);
    EXPECT_EQ(Messages.Texts,
              (std::vector<std::string>{"Не взята производная (Кнопки \"ПРОИЗВОДНАЯ\" и \"3-SIGMA\")"}));
    EXPECT_EQ(Data.Series5.Count(), 2u);
    EXPECT_EQ(Data.State.Residuals, (std::vector<double>{1, 2}));
}

TEST_F(OffsetRemovalTest, OverflowEndsTheActionKeepingWhatWasWritten) {
    Fill(Data.Series4, {{0, 1}, {1, 1.7e308}, {2, 3}});
    Data.State.DerivMean = -1e308;
    EXPECT_THROW(Button7Click(Data, Messages), TFloatFault);
    ASSERT_EQ(Data.Series5.Count(), 1u);
    EXPECT_EQ(Data.Series5.Y(0), 1 + 1e308);
    ASSERT_EQ(Data.State.Residuals.size(), 3u);
    EXPECT_EQ(Data.State.Residuals[0], 1 + 1e308);
}

// The chain keeps one copy of each kind of value: Series4's times are Series1's, Series5's are
// Series4's, and the residuals are Series5's ordinates. The later steps that change a series
// leave the others and the residuals as they were.
TEST_F(OffsetRemovalTest, SharesTimesAndResidualsAndLaterStepsLeaveThemAlone) {
    const auto copy = [](std::span<const double> values) {
        return std::vector<double>(values.begin(), values.end());
    };
    Fill(Data.Series1,
         {{0, 0},  {1, 2},  {2, 2},  {3, 8},  {4, 8},  {5, 8},  {6, 8},  {7, 8},  {8, 8},  {9, 8}, {10, 8},
          {11, 8}, {12, 8}, {13, 8}, {14, 8}, {15, 8}, {16, 8}, {17, 8}, {18, 8}, {19, 8}, {20, 8}});
    ASSERT_EQ(Button5Click(Data, '.', Messages), TOutcome::Completed);
    EXPECT_EQ(Data.Series4.XValues().data(), Data.Series1.XValues().data());
    ASSERT_EQ(Button7Click(Data, Messages), TOutcome::Completed);
    EXPECT_EQ(Data.Series5.XValues().data(), Data.Series4.XValues().data());
    EXPECT_EQ(Data.State.Residuals.data(), Data.Series5.YValues().data());
    const std::vector<double> residuals{2, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(Data.State.Residuals, residuals);
    const std::vector<double> times = copy(Data.Series5.XValues());

    // The three-sigma filter removes the 6 from Series4 alone.
    ASSERT_EQ(Button6Click(Data, Messages), TOutcome::Completed);
    ASSERT_EQ(Data.Series4.Count(), 19u);
    EXPECT_EQ(copy(Data.Series5.XValues()), times);
    EXPECT_EQ(copy(Data.Series5.YValues()), residuals);
    EXPECT_EQ(Data.State.Residuals, residuals);
    EXPECT_EQ(Data.Series1.X(2), 2);

    // A new derivative clears Series5; the residuals stay.
    Data.Series1.Add(30, 0, colours::Red);
    ASSERT_EQ(Button5Click(Data, '.', Messages), TOutcome::Completed);
    EXPECT_TRUE(Data.Series5.Empty());
    EXPECT_EQ(Data.State.Residuals, residuals);
    // The offset removal again: a new mean over the new derivative, new residuals, shared once more.
    const double mean = Data.State.DerivMean;
    ASSERT_EQ(Button7Click(Data, Messages), TOutcome::Completed);
    ASSERT_EQ(Data.State.Residuals.size(), 21u);
    const double last = Data.Series4.Y(20);
    EXPECT_EQ(last, static_cast<double>(-8.0L / 10));
    EXPECT_EQ(Data.State.Residuals[20], static_cast<double>(last - static_cast<long double>(mean)));
    EXPECT_EQ(Data.State.Residuals.data(), Data.Series5.YValues().data());
}

} // namespace
} // namespace zeltrovan

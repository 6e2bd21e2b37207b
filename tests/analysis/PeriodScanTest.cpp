/*
 * Runs the period scan through Button4Click and checks the bars it writes to Series2, the
 * messages, and how far a failing run gets. Times come from Series5, values from State.Residuals
 * and the span from Series1, so tests change one of the three to see its effect. The order of the
 * steps is pinned as well: the period text is checked first, then the offset removal, then the
 * sums are formed, and only after that is Series2 cleared and refilled.
 */
#include "analysis/Actions.h"
#include "analysis/Amplitude.h"
#include "analysis/FastScan.h"
#include "analysis/LiteralScan.h"
#include "analysis/ProcessorSine.h"
#include "analysis/ScanTables.h"
#include "model/Failure.h"
#include "support/RecordingSink.h"
#include "support/SeriesFill.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace zeltrovan {
namespace {

using testing::Fill;
using testing::TRecordingSink;

const char* const PeriodFormat =
    "Неверен формат Центрального периода.\n\rПроверьте соответствие десятичного разделителя.";
const char* const NoOffsetRemoval = "Не убрано постоянное смещение (Кнопка \"УБРАТЬ СМЕЩЕНИЕ\")";

// Copies the values out, so that bars kept from one scan can be compared with those of the next.
std::vector<double> BarX(const TSeries& bars) {
    return {bars.XValues().begin(), bars.XValues().end()};
}
std::vector<double> BarY(const TSeries& bars) {
    return {bars.YValues().begin(), bars.YValues().end()};
}

// Series5 and Residuals as an offset removal leaves them.
void SetResiduals(TWorkData& data, const std::vector<double>& times, const std::vector<double>& residuals) {
    // Appends to Series5, so a test that wants other points must clear it first; Residuals, in
    // contrast, is replaced whole. There must be at least as many residuals as times.
    for (std::size_t i = 0; i < times.size(); ++i) {
        data.Series5.Add(times[i], residuals[i], colours::Green);
    }
    data.State.Residuals = TSharedDoubles(residuals);
}

// Series5 at times 0..8, residuals one period of 4 twice, the function spanning 0..9.
class PeriodScanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetResiduals(Data, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 0, -1, 0, 1, 0, -1, 0});
        // The span is 9 here, while the times of Series5 cover only 8; a scan that took its span
        // from Series5 would give other amplitudes.
        Fill(Data.Series1, {{0, 3}, {4.5, 1}, {9, 2}});
    }

    TOutcome Scan(std::string_view period, char separator = '.') {
        return Button4Click(Data, period, separator, Messages);
    }

    TWorkData Data;
    TRecordingSink Messages;
};

TEST_F(PeriodScanTest, NinePointExampleGivesItsBars) {
    ASSERT_EQ(Scan("4"), TOutcome::Completed);
    EXPECT_TRUE(Messages.Texts.empty());
    const TTrialPeriods periods = MakeTrialPeriods(4);
    EXPECT_EQ(BarX(Data.Series2), std::vector<double>(periods.begin(), periods.end()));
    // The 21 trial periods run from 0.8 to 1.2 times the central one in steps of 0.02, here 3.2 to
    // 4.8 in steps of 0.08.
    EXPECT_DOUBLE_EQ(Data.Series2.X(0), 3.2);
    EXPECT_EQ(Data.Series2.X(10), 4.0);
    EXPECT_DOUBLE_EQ(Data.Series2.X(20), 4.8);

    const std::vector<double> amplitudes = BarY(Data.Series2);
    EXPECT_NEAR(amplitudes[0], 0.289946, 1e-6);
    EXPECT_NEAR(amplitudes[10], 0.565885, 1e-6);
    EXPECT_NEAR(amplitudes[15], 0.590080, 1e-6);
    // The highest bar is number 15, at 3.2 + 15 * 0.08 = 4.4, and not the one at the residuals'
    // own period of 4: over so short a series the peak is shifted.
    EXPECT_EQ(std::max_element(amplitudes.begin(), amplitudes.end()) - amplitudes.begin(), 15);
    EXPECT_EQ(Data.Series2.Colour(0), colours::Red);
}

TEST_F(PeriodScanTest, NinePointExamplePicksItsPhases) {
    const TCorrelationSums sums =
        CorrelationSums(Data.Series5.XValues(), Data.State.Residuals, MakeTrialPeriods(4));
    // Best phase index j - 1 for the bars 3.2 .. 4.8.
    const int expected[TrialPeriodCount] = {6, 6, 6, 7, 7, 7, 7, 7, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1};
    for (std::size_t k = 0; k < TrialPeriodCount; ++k) {
        const auto best = std::max_element(sums[k].begin(), sums[k].end()) - sums[k].begin();
        EXPECT_EQ(best, expected[k]) << "bar " << k;
    }
    // At period 4 and phase 0 the residuals 1, -1, 1, -1 at times 1, 3, 5, 7 meet sines close to
    // the same values, so the sum is 4; the tolerance leaves room for the shortened pi.
    EXPECT_NEAR(sums[10][0], 4, 1e-4);
}

TEST_F(PeriodScanTest, PressingTwiceGivesTheSameBars) {
    Scan("4");
    const std::vector<double> first = BarY(Data.Series2);
    Scan("4");
    EXPECT_EQ(BarY(Data.Series2), first);
}

TEST_F(PeriodScanTest, ReplacesAnEarlierSingleBar) {
    Fill(Data.Series2, {{1, 1}});
    Scan("4");
    EXPECT_EQ(Data.Series2.Count(), TrialPeriodCount);
    EXPECT_EQ(Data.Series2.X(0), MakeTrialPeriods(4)[0]);
}

TEST_F(PeriodScanTest, NegativePeriodGivesBarsInAscendingPeriod) {
    ASSERT_EQ(Scan("-4"), TOutcome::Completed);
    const TTrialPeriods periods = MakeTrialPeriods(-4);
    // For -4 the trial periods go down from -3.2 to -4.8, so the bars must hold them in reverse,
    // from -4.8 up to -3.2.
    EXPECT_EQ(BarX(Data.Series2), std::vector<double>(periods.rbegin(), periods.rend()));
}

TEST_F(PeriodScanTest, ZeroResidualsGiveZeroAmplitudes) {
    // Only Residuals is zeroed while Series5 keeps its ordinates, so bars of zero show that the
    // scan takes its values from Residuals.
    Data.State.Residuals = TSharedDoubles(std::vector<double>(Data.State.Residuals.size(), 0.0));
    Scan("4");
    EXPECT_EQ(BarY(Data.Series2), std::vector<double>(TrialPeriodCount, 0.0));
}

TEST_F(PeriodScanTest, OneIntervalSuffices) {
    Data.Series5.Clear();
    // Two points make one interval, the least the scan accepts.
    SetResiduals(Data, {0, 1}, {0, 1});
    EXPECT_EQ(Scan("4"), TOutcome::Completed);
    EXPECT_EQ(Data.Series2.Count(), TrialPeriodCount);
}

TEST_F(PeriodScanTest, StopsAtABadCentralPeriodBeforeAnythingElse) {
    Fill(Data.Series2, {{1, 1}, {2, 2}});
    Data.Series5.Clear(); // the period is checked first
    // In turn: a point where a comma is set, a comma where a point is set, empty text, no number
    // at all, and a number beyond the double range.
    for (const auto& [text, separator] :
         {std::pair{"1.00", ','}, {"1,00", '.'}, {"", '.'}, {"abc", '.'}, {"1e309", '.'}}) {
        Messages.Texts.clear();
        EXPECT_EQ(Scan(text, separator), TOutcome::Stopped) << text;
        EXPECT_EQ(Messages.Texts, (std::vector<std::string>{PeriodFormat})) << text;
    }
    EXPECT_EQ(BarX(Data.Series2), (std::vector<double>{1, 2}));
}

TEST_F(PeriodScanTest, StopsWithoutAnOffsetRemoval) {
    Data.Series5.Clear();
    Fill(Data.Series5, {{0, 1}});
    Fill(Data.Series2, {{1, 1}, {2, 2}});
    // The text fits the separator and passes the period check, so the stop comes from Series5,
    // where a single point is too few.
    EXPECT_EQ(Scan("1,00", ','), TOutcome::Stopped);
    EXPECT_EQ(Messages.Texts, (std::vector<std::string>{NoOffsetRemoval}));
    EXPECT_EQ(Data.Series2.Count(), 2u);
}

TEST_F(PeriodScanTest, ZeroPeriodFaultsBeforeTheBarsAreTouched) {
    Fill(Data.Series2, {{1, 1}, {2, 2}});
    // "0" is a well-formed number, so no message stops it; the fault arises in the sums, which are
    // formed before Series2 is cleared.
    EXPECT_THROW(Scan("0"), TFloatFault);
    EXPECT_EQ(BarX(Data.Series2), (std::vector<double>{1, 2}));
}

TEST_F(PeriodScanTest, PeriodsTooLargeForADoubleFaultBeforeTheBarsAreTouched) {
    Fill(Data.Series2, {{1, 1}, {2, 2}});
    // 1.6e308 itself still fits a double, but 1.14 times it is 1.824e308, above the limit of about
    // 1.798e308.
    EXPECT_THROW(Scan("1.6e308"), TFloatFault); // 1.14 P is beyond the double range
    EXPECT_EQ(Data.Series2.Count(), 2u);
}

TEST_F(PeriodScanTest, ZeroSpanFaultsAtTheFirstBarAfterClearing) {
    // One point, or two at the same time, both give a span of 0. The sums do not need the span, so
    // the fault comes only with the first amplitude, when the old bars are already gone.
    for (const auto& function : {std::vector<std::pair<double, double>>{{5, 1}}, {{5, 1}, {5, 2}}}) {
        Data.Series1.Clear();
        for (const auto& [x, y] : function) {
            Data.Series1.Add(x, y, colours::Red);
        }
        Fill(Data.Series2, {{1, 1}, {2, 2}});
        EXPECT_THROW(Scan("4"), TFloatFault);
        EXPECT_TRUE(Data.Series2.Empty());
    }
}

TEST_F(PeriodScanTest, EmptyFunctionIsAnIndexFailureAfterClearing) {
    Data.Series1.Clear();
    Fill(Data.Series2, {{1, 1}, {2, 2}});
    // With no points there is no first or last time to read, which is an index error and not a
    // floating-point fault; it too comes after the clearing.
    EXPECT_THROW(Scan("4"), TIndexError);
    EXPECT_TRUE(Data.Series2.Empty());
}

TEST_F(PeriodScanTest, StopsTheSumsWhereTheResidualsEnd) {
    // Series5 with a point more than Residuals, as a failed offset removal can leave it.
    Data.State.Residuals =
        TSharedDoubles(std::vector<double>(Data.State.Residuals.begin(), Data.State.Residuals.begin() + 5));
    Scan("4");
    const std::vector<double> shortened = BarY(Data.Series2);

    Data.Series5.Clear();
    SetResiduals(Data, {0, 1, 2, 3, 4}, {0, 1, 0, -1, 0});
    Scan("4");
    // Nine times with five residuals must give the same bars as five of each. Series1 is
    // unchanged, so the span is 9 in both scans and only the sums could differ.
    EXPECT_EQ(shortened, BarY(Data.Series2));
}

TEST(PeriodScanConstantsTest, TheShortDecimalsOfPiAndThePhases) {
    // Reference values to 40 digits with 3.14159, 6.28318, 12.56636 and the written phases;
    // the full-precision constants move them by about 1e-6.
    const TCorrelationSums sums = LiteralCorrelationSums(std::vector<double>{0, 1, 2},
                                                         std::vector<double>{0, 1, -1}, MakeTrialPeriods(4));
    struct TSumCase {
        std::size_t Period;
        std::size_t Phase;
        double Expected;
    };
    // In exact arithmetic bar 10 at phase 7 would be sin 45° - sin 135° = 0; the expected -9.38e-6
    // is what the short decimals leave, so better constants would fail here.
    const TSumCase cases[] = {
        {0, 1, 1.382685577503772},       {0, 7, 0.9238691599470401}, {10, 1, 1.414212624182136},
        {10, 7, -9.381850462460962e-06}, {20, 1, 1.124842556645976}, {20, 7, -0.46593257967191526},
    };
    for (const TSumCase& c : cases) {
        EXPECT_NEAR(sums[c.Period][c.Phase], c.Expected, 1e-14) << c.Period << " " << c.Phase;
    }
    EXPECT_NEAR(BarAmplitude(1, 1, 2.25), 0.14147129951751847, 1e-15);
}

TEST_F(PeriodScanTest, SineArgumentsOf2To63OrMoreContributeNothing) {
    Data.Series5.Clear();
    // Even at the longest trial period, 1.2, the argument for time 2^62 is about 5.2 * 2^62, above
    // 2^63, so both nonzero residuals meet a sine of 0.
    SetResiduals(Data, {0, 0x1p62, 0x1p63}, {0, 1, 1});
    ASSERT_EQ(Scan("1"), TOutcome::Completed);
    EXPECT_EQ(BarY(Data.Series2), std::vector<double>(TrialPeriodCount, 0.0));
    // The boundary itself is unreduced too.
    EXPECT_EQ(ProcessorSine(0x1p63L), 0.0L);
    EXPECT_EQ(ProcessorSine(-0x1p63L), 0.0L);
    // Below the boundary the argument is still reduced, so 2^62 gives a real sine.
    EXPECT_NE(ProcessorSine(0x1p62L), 0.0L);
}

} // namespace
} // namespace zeltrovan

// Each floating-point fault point of the chain reached from a data file: the action ends with
// TFloatFault, what it changed before the fault stays, and nothing else changes.
#include "analysis/Actions.h"
#include "import/ImportFixture.h"
#include "model/Failure.h"

#include <cfenv>

namespace zeltrovan::testing {
namespace {

class FloatFaultChain : public TImportFixture {
  protected:
    // Import, derivative, three-sigma and offset removal, each expected to complete.
    void RunUpToOffset(const std::string& file) {
        Read(file);
        ASSERT_EQ(Button5Click(Data, '.', Messages), TOutcome::Completed);
        ASSERT_EQ(Button6Click(Data, Messages), TOutcome::Completed);
        ASSERT_EQ(Button7Click(Data, Messages), TOutcome::Completed);
    }

    static constexpr const char* Sine = "      0.0      0.0\r\n"
                                        "      0.5      1.0\r\n"
                                        "      1.0      0.0\r\n"
                                        "      1.5     -1.0\r\n"
                                        "      2.0      0.0\r\n";
};

TEST_F(FloatFaultChain, AnOverflowingDerivativeKeepsThePointsBefore) {
    // The second quotient, 2e300 over 1e-10, is beyond the double range.
    Boxes.Edit4 = "12";
    Boxes.Edit5 = "14";
    Boxes.Edit6 = "EOL";
    Read("         0.0 0\r\n"
         "         1.0 -1e300\r\n"
         "1.0000000001 1e300\r\n");
    ASSERT_EQ(Data.Series1.Count(), 3u);
    EXPECT_THROW(Button5Click(Data, '.', Messages), TFloatFault);
    ASSERT_EQ(Data.Series4.Count(), 1u);
    EXPECT_EQ(Data.Series4.X(0), 0.0);
    EXPECT_EQ(Data.Series4.Y(0), -1e300);
    EXPECT_EQ(Data.Series5.Count(), 0u);
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID), 0) << "flags left raised";
}

TEST_F(FloatFaultChain, AZeroPeriodLeavesTheBarsOfTheLastScan) {
    RunUpToOffset(Sine);
    ASSERT_EQ(Button4Click(Data, "1.00", '.', Messages), TOutcome::Completed);
    const std::vector<double> bars(Data.Series2.YValues().begin(), Data.Series2.YValues().end());
    ASSERT_EQ(bars.size(), 21u);
    const auto residuals = Data.State.Residuals;

    EXPECT_THROW(Button4Click(Data, "0", '.', Messages), TFloatFault);
    EXPECT_EQ(std::vector<double>(Data.Series2.YValues().begin(), Data.Series2.YValues().end()), bars);
    EXPECT_EQ(Data.State.Residuals, residuals);
    EXPECT_EQ(Data.Series5.Count(), 4u);
}

TEST_F(FloatFaultChain, ASpanOfZeroFaultsAfterTheBarsWereCleared) {
    RunUpToOffset(Sine);
    ASSERT_EQ(Button4Click(Data, "1.00", '.', Messages), TOutcome::Completed);
    // A new file with a single line: Series1 spans no time at all.
    Read("      7.0      3.0\r\n");
    ASSERT_EQ(Data.Series1.Count(), 1u);
    EXPECT_THROW(Button4Click(Data, "1.00", '.', Messages), TFloatFault);
    EXPECT_EQ(Data.Series2.Count(), 0u);
    EXPECT_EQ(Data.Series5.Count(), 4u);
}

TEST_F(FloatFaultChain, AFileWithoutDataLinesMakesTheSpanAnIndexFailure) {
    RunUpToOffset(Sine);
    Boxes.Edit7 = "10";
    Read(Sine);
    ASSERT_EQ(Data.Series1.Count(), 0u);
    EXPECT_THROW(Button4Click(Data, "1.00", '.', Messages), TIndexError);
    EXPECT_EQ(Data.Series2.Count(), 0u);
}

} // namespace
} // namespace zeltrovan::testing

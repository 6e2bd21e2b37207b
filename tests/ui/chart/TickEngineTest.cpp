/*
 * Checks how an axis picks its tick step, labels and rounded range. Each case gives a value range,
 * an axis length in pixels, the rules and a function that measures a label; the chosen step must
 * leave the labels their size plus the separation percentage. Fixed measuring functions stand in
 * for a font, so the expected steps can be worked out by hand.
 */
#include "ui/chart/TickEngine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace zeltrovan::ui {
namespace {

// A label's height on an upright axis is the same for every label.
const TLabelExtent Rows13 = [](const std::string&) { return 13.0; };
// On a lying axis the width grows with the label: 6 pixels a character.
const TLabelExtent SixPerCharacter = [](const std::string& label) {
    return 6.0 * static_cast<double>(label.size());
};

// A separation of 15 asks for label extent * 1.15 between ticks. A minIncrement of 0 sets no lower
// limit, which leaves the format's last decimal and the label distance to bound the step.
TTickRules Rules(const char* pattern, double minIncrement, int separationPercent) {
    TTickRules rules;
    rules.Format = TValueFormat(pattern);
    rules.MinIncrement = minIncrement;
    rules.SeparationPercent = separationPercent;
    return rules;
}

std::vector<std::string> Labels(const TTicks& ticks) {
    std::vector<std::string> labels;
    for (const TTick& tick : ticks.Ticks) {
        labels.push_back(tick.Label);
    }
    return labels;
}

struct TTickCase {
    const char* Name;
    TAxisRange Range;
    double Length;
    TTickRules Rules;
    // Points at one of the two constants above, which outlive the cases.
    const TLabelExtent* Extent;
    double Increment;
    std::vector<std::string> Expected;
};

TEST(TickEngine, ChoosesTheFinestStepWhoseLabelsKeepTheirDistance) {
    // Ticks are multiples of the step inside the range, so -1.5..1.5 with step 0.2 starts at -1.40
    // and not at -1.50. The grouped case is a close fit: 54 * 1.10 = 59.4 pixels are needed and 60
    // are there. Without a minimum increment, 0.0001 gives 26 pixels, while 0.00005 would give 13,
    // short of 14.3.
    const TTickCase cases[] = {
        // 0.1 would put 13-pixel labels 8.7 pixels apart; 0.2 gives 17.3 >= 13 * 1.15.
        {"upright, 15 %",
         {-1.5, 1.5},
         260,
         Rules("#######0.00###", 0.01, 15),
         &Rows13,
         0.2,
         {"-1.40", "-1.20", "-1.00", "-0.80", "-0.60", "-0.40", "-0.20", "0.00", "0.20", "0.40", "0.60",
          "0.80", "1.00", "1.20", "1.40"}},
        // 14.5 pixels a step: enough for 10 % (14.3), not for 15 % (14.95).
        {"10 % allows 1",
         {0, 10},
         145,
         Rules("###0.00###", 0.01, 10),
         &Rows13,
         1,
         {"0.00", "1.00", "2.00", "3.00", "4.00", "5.00", "6.00", "7.00", "8.00", "9.00", "10.00"}},
        {"15 % needs 2",
         {0, 10},
         145,
         Rules("###0.00###", 0.01, 15),
         &Rows13,
         2,
         {"0.00", "2.00", "4.00", "6.00", "8.00", "10.00"}},
        // Wide labels on a lying axis: "1,000,000" is 54 pixels, the step of 100,000 60.
        {"lying, grouped",
         {0, 1e6},
         600,
         Rules("#,##0.###", 0, 10),
         &SixPerCharacter,
         1e5,
         {"0", "100,000", "200,000", "300,000", "400,000", "500,000", "600,000", "700,000", "800,000",
          "900,000", "1,000,000"}},
        // The left axes' minimum increment: tiny data gets the one label 0.00.
        {"minimum increment", {0, 0.001}, 260, Rules("#######0.00###", 0.01, 10), &Rows13, 0.01, {"0.00"}},
        {"no minimum increment",
         {0, 0.001},
         260,
         Rules("#######0.00###", 0, 10),
         &Rows13,
         0.0001,
         {"0.00", "0.0001", "0.0002", "0.0003", "0.0004", "0.0005", "0.0006", "0.0007", "0.0008", "0.0009",
          "0.001"}},
        // Steps finer than the format's last decimal would only repeat labels.
        {"format's last decimal",
         {0, 0.0001},
         600,
         Rules("#,##0.###", 0, 10),
         &SixPerCharacter,
         0.001,
         {"0"}},
        {"ends between multiples",
         {0.05, 0.95},
         200,
         Rules("#,##0.###", 0, 10),
         &Rows13,
         0.1,
         {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9"}},
    };
    for (const TTickCase& c : cases) {
        const TTicks ticks = ComputeTicks(c.Range, c.Length, c.Rules, *c.Extent);
        EXPECT_DOUBLE_EQ(ticks.Increment, c.Increment) << c.Name;
        EXPECT_EQ(Labels(ticks), c.Expected) << c.Name;
    }
}

TEST(TickEngine, TickValuesAreTheDecimalsTheyShow) {
    // A step of 0.1 is 20 pixels, enough for 13 * 1.10 = 14.3, while 0.05 would be only 10. That
    // makes 11 ticks with both ends.
    const TTicks ticks = ComputeTicks({0, 1}, 200, Rules("#,##0.###", 0, 10), Rows13);
    ASSERT_EQ(ticks.Ticks.size(), 11u);
    for (std::size_t k = 0; k < ticks.Ticks.size(); ++k) {
        // Exact on purpose: adding up 0.1 three times gives 0.30000000000000004, whereas 3 / 10 is
        // the double nearest to 0.3. Ticks found by repeated addition would fail here.
        EXPECT_EQ(ticks.Ticks[k].Value, static_cast<double>(k) / 10) << k;
    }
}

TEST(TickEngine, NoTicksWhereNoneCanBeTold) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* Name;
        TAxisRange Range;
        double Length;
    } cases[] = {
        {"single value", {3, 3}, 200}, {"reversed", {3, 1}, 200},
        {"no length", {0, 1}, 0},      {"not a number", {nan, 1}, 200},
        {"infinite", {0, inf}, 200},   {"narrower than 15 digits", {1e15, 1e15 + 0.0001}, 200},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ComputeTicks(c.Range, c.Length, Rules("#,##0.###", 0, 10), Rows13).Ticks.empty())
            << c.Name;
    }
}

TEST(TickEngine, NiceRangeRoundsOutToTheNaturalStep) {
    // The ends move outwards to multiples of the step. For -1.234..1.19 over 260 pixels, 0.1 gives
    // 10.7 pixels, too few for 14.95, so the step is 0.2 and the ends become -1.4 and 1.2. A
    // single value is first widened by half of itself each way, 5 to 2.5..7.5, and zero by 0.5.
    const struct {
        const char* Name;
        TAxisRange Bounds;
        double Length;
        TTickRules Rules;
        TAxisRange Expected;
    } cases[] = {
        {"rounded out", {0.3, 9.7}, 145, Rules("###0.00###", 0.01, 10), {0, 10}},
        {"negative end", {-1.234, 1.19}, 260, Rules("#######0.00###", 0.01, 15), {-1.4, 1.2}},
        {"already nice", {-1.5, 1.5}, 260, Rules("#######0.00###", 0.01, 15), {-1.6, 1.6}},
        {"single value", {5, 5}, 145, Rules("###0.00###", 0.01, 10), {2.5, 7.5}},
        {"single zero", {0, 0}, 145, Rules("###0.00###", 0.01, 10), {-0.5, 0.5}},
        // The minimum label increment does not widen the range: tiny data fills its axis.
        {"tiny data", {0, 1e-5}, 260, Rules("#######0.00###", 0.01, 10), {0, 1e-5}},
    };
    for (const auto& c : cases) {
        const TAxisRange range = NiceRange(c.Bounds, c.Length, c.Rules, Rows13);
        // Allows a few last-bit differences, since a product such as 7 * 0.2 does not give exactly
        // the double written 1.4.
        EXPECT_DOUBLE_EQ(range.Min, c.Expected.Min) << c.Name;
        EXPECT_DOUBLE_EQ(range.Max, c.Expected.Max) << c.Name;
    }
}

} // namespace
} // namespace zeltrovan::ui

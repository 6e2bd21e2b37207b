// The derivative and the offset removal split their points over threads; what they leave must
// be, bit for bit, what one walk in index order leaves, also where the walk stops early.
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

// Enough points for several parts on any machine that has the CPUs for them.
constexpr std::size_t Points = 700'001;

struct TStopCase {
    const char* Name;
    std::size_t EqualTimeAt; // x[i] = x[i + 1] here; Points for none
    std::size_t OverflowAt;  // y[i + 1] huge here; Points for none
};

const TStopCase StopCases[] = {
    {"whole series", Points, Points},
    {"equal times late", 600'123, Points},
    {"equal times early and late: the first wins", 5, 650'000},
    {"overflow in a later part", Points, 420'000},
    {"overflow before equal times", 500'000, 300'001},
};

struct TFunction {
    std::vector<double> X;
    std::vector<double> Y;
};

TFunction MakeFunction(const TStopCase& c) {
    std::mt19937_64 random(99);
    std::uniform_real_distribution<double> step(1e-3, 2.0);
    std::normal_distribution<double> value(0, 1e3);
    TFunction f;
    double t = -5e5;
    for (std::size_t i = 0; i < Points; ++i) {
        f.X.push_back(t);
        f.Y.push_back(value(random));
        t += i == c.EqualTimeAt ? 0 : step(random);
    }
    if (c.OverflowAt < Points) {
        f.Y[c.OverflowAt] = -1.7e308;
        f.Y[c.OverflowAt + 1] = 1.7e308;
    }
    return f;
}

// The serial walk: each quotient from differences taken in extended precision, up to the
// first equal time or overflow.
std::vector<double> SerialDerivative(const TFunction& f) {
    std::vector<double> d;
    for (std::size_t i = 0; i + 1 < Points && f.X[i] != f.X[i + 1]; ++i) {
        const auto q = static_cast<double>((static_cast<long double>(f.Y[i + 1]) - f.Y[i]) /
                                           (static_cast<long double>(f.X[i + 1]) - f.X[i]));
        if (!std::isfinite(q)) {
            break;
        }
        d.push_back(q);
    }
    return d;
}

std::vector<double> Copy(std::span<const double> values) {
    return {values.begin(), values.end()};
}

TEST(ConditioningThreadsTest, DerivativeAndOffsetRemovalEqualTheSerialWalk) {
    for (const TStopCase& c : StopCases) {
        SCOPED_TRACE(c.Name);
        const TFunction f = MakeFunction(c);
        TWorkData data;
        TRecordingSink messages;
        for (std::size_t i = 0; i < Points; ++i) {
            data.Series1.Add(f.X[i], f.Y[i], colours::Red);
        }
        const std::vector<double> expected = SerialDerivative(f);
        const bool overflows = c.OverflowAt < c.EqualTimeAt;
        if (overflows) {
            EXPECT_THROW(Button5Click(data, '.', messages), TFloatFault);
        } else {
            Button5Click(data, '.', messages);
        }
        EXPECT_EQ(messages.Texts.size(), c.EqualTimeAt < Points && !overflows ? 1u : 0u);
        ASSERT_EQ(Copy(data.Series4.YValues()), expected);
        EXPECT_EQ(
            Copy(data.Series4.XValues()),
            std::vector<double>(f.X.begin(), f.X.begin() + static_cast<std::ptrdiff_t>(expected.size())));

        // Offset removal over the derivative, with a mean whose subtraction rounds.
        data.State.DerivMean = 0.1;
        ASSERT_EQ(Button7Click(data, messages), TOutcome::Completed);
        std::vector<double> residuals;
        for (const double v : expected) {
            residuals.push_back(static_cast<double>(v - static_cast<long double>(data.State.DerivMean)));
        }
        EXPECT_EQ(data.State.Residuals, residuals);
        EXPECT_EQ(Copy(data.Series5.YValues()), residuals);
        EXPECT_EQ(Copy(data.Series5.XValues()), Copy(data.Series4.XValues()));
    }
}

TEST(ConditioningThreadsTest, OffsetRemovalOverflowKeepsWhatTheSerialWalkWrote) {
    TWorkData data;
    TRecordingSink messages;
    const std::size_t overflowAt = 543'210;
    for (std::size_t i = 0; i < Points; ++i) {
        data.Series4.Add(static_cast<double>(i), i == overflowAt ? 1.7e308 : 0.5 * static_cast<double>(i),
                         colours::Blue);
    }
    data.State.Residuals = TSharedDoubles(std::vector<double>(Points + 5, 7.0));
    data.State.DerivMean = -1.7e308;
    EXPECT_THROW(Button7Click(data, messages), TFloatFault);
    ASSERT_EQ(data.Series5.Count(), overflowAt);
    ASSERT_EQ(data.State.Residuals.size(), Points);
    EXPECT_EQ(data.State.Residuals[overflowAt - 1], static_cast<double>(0.5L * (overflowAt - 1) + 1.7e308L));
    EXPECT_EQ(data.State.Residuals[overflowAt], 7.0); // not reached: as before the action
    EXPECT_EQ(data.Series5.Y(overflowAt - 1), data.State.Residuals[overflowAt - 1]);
}

} // namespace
} // namespace zeltrovan

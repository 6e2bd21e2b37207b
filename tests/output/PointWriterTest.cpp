/*
 * Compares the text written for a series of points with expected lines, in tab-separated, CSV and
 * JSON Lines form and with shortest or 17-digit numbers. Small tables fix the exact spelling of
 * numbers and column names. A large series is first read back into doubles, and its text then
 * becomes the reference that every tried thread count must reproduce.
 */
#include "output/PointWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>

namespace zeltrovan {
namespace {

std::string PrintfLine(double x, double y) {
    // A double takes at most 24 characters in this format, so two of them with the tab, newline
    // and closing null fit easily.
    char line[80];
    std::snprintf(line, sizeof line, "%.17g\t%.17g\n", x, y);
    return line;
}

TEST(PointWriter, OneLinePerPointTabSeparated) {
    // Shortest by default; 17 digits as the test process's C-locale printf writes them. The
    // series keeps its points in the order of x.
    const struct {
        // Rows must stay in ascending X, because the expected text is joined in table order while
        // the series orders its points by x.
        double X;
        double Y;
        const char* Shortest;
    } points[] = {
        {-4.0, 0.1, "-4\t0.1\n"},
        {-3.3, -0.0, "-3.3\t-0\n"},
        {1e-5, -1e21, "1e-05\t-1e+21\n"},
        {0.82, 2.5, "0.82\t2.5\n"},
        {1e16, std::numeric_limits<double>::denorm_min(), "10000000000000000\t5e-324\n"},
        {1e300, 1.0 / 3.0, "1e+300\t0.3333333333333333\n"},
    };
    TSeries series(colours::Red);
    std::string shortest;
    std::string seventeen;
    for (const auto& point : points) {
        series.Add(point.X, point.Y, colours::Red);
        shortest += point.Shortest;
        seventeen += PrintfLine(point.X, point.Y);
    }
    std::ostringstream out;
    WritePoints(series, out);
    EXPECT_EQ(out.str(), shortest);
    std::ostringstream out17;
    WritePoints(series, out17, {TTextFormat::Tsv, TNumberDigits::Seventeen});
    EXPECT_EQ(out17.str(), seventeen);
}

// Each line's shortest numbers read back to the point's own doubles.
void ExpectReadsBack(const TSeries& series, const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    for (std::size_t i = 0; i < series.Count(); ++i) {
        // A fatal failure leaves only this helper; the calling test goes on.
        ASSERT_TRUE(std::getline(lines, line)) << "line " << i;
        const std::size_t tab = line.find('\t');
        // Both start at zero because from_chars leaves its target unchanged when it cannot parse.
        double x = 0;
        double y = 0;
        std::from_chars(line.data(), line.data() + tab, x);
        std::from_chars(line.data() + tab + 1, line.data() + line.size(), y);
        ASSERT_EQ(x, series.X(i)) << line;
        ASSERT_EQ(y, series.Y(i)) << line;
    }
    // No line may follow the last point's.
    EXPECT_FALSE(std::getline(lines, line));
}

TEST(PointWriter, ManyPointsCrossBlocksAndWavesInOrderOnAnyThreadCount) {
    TSeries series(colours::Blue);
    std::string seventeen;
    for (int i = 0; i < 230000; ++i) {
        // x grows with i, so the series order matches the order in which the expected text is
        // built.
        const double x = i * 0.37;
        const double y = std::sin(i) * 1e3;
        series.Add(x, y, colours::Blue);
        seventeen += PrintfLine(x, y);
    }
    std::ostringstream oneThread;
    // The thread count is left at its default here; the explicit counts below are compared with
    // this text once it has been read back.
    WritePoints(series, oneThread);
    ExpectReadsBack(series, oneThread.str());
    for (const unsigned threads : {1u, 2u, 3u, 16u}) {
        std::ostringstream out;
        WritePoints(series, out, TTextFormat::Tsv, {}, threads);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both texts, which run to
        // 230000 lines each.
        EXPECT_TRUE(out.str() == oneThread.str()) << threads << " threads";
        std::ostringstream out17;
        WritePoints(series, out17, {TTextFormat::Tsv, TNumberDigits::Seventeen}, {}, threads);
        EXPECT_TRUE(out17.str() == seventeen) << threads << " threads, 17 digits";
    }
}

TEST(PointWriter, CsvAndJsonLinesNameTheColumns) {
    TSeries series(colours::Red);
    series.Add(0.1, -2, colours::Red);
    // JSON has no infinity, so this value becomes null there, while CSV writes inf.
    series.Add(1e21, std::numeric_limits<double>::infinity(), colours::Red);
    const TPointNames names{"period", "amplitude"};
    std::ostringstream csv;
    WritePoints(series, csv, TTextFormat::Csv, names);
    EXPECT_EQ(csv.str(), "period,amplitude\n0.1,-2\n1e+21,inf\n");
    std::ostringstream json;
    WritePoints(series, json, TTextFormat::JsonLines, names);
    EXPECT_EQ(json.str(), "{\"period\":0.1,\"amplitude\":-2}\n"
                          "{\"period\":1e+21,\"amplitude\":null}\n");
    std::ostringstream json17;
    WritePoints(series, json17, {TTextFormat::JsonLines, TNumberDigits::Seventeen}, names);
    // Only 0.1 changes with 17 digits; -2 and 1e+21 are exact in fewer and get no trailing zeros.
    EXPECT_EQ(json17.str(), "{\"period\":0.10000000000000001,\"amplitude\":-2}\n"
                            "{\"period\":1e+21,\"amplitude\":null}\n");
}

TEST(PointWriter, EmptySeriesWritesNothing) {
    std::ostringstream out;
    WritePoints(TSeries(colours::Lime), out);
    EXPECT_EQ(out.str(), "");
}

} // namespace
} // namespace zeltrovan

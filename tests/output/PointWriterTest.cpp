#include "output/PointWriter.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace zeltrovan {
namespace {

std::string PrintfLine(double x, double y) {
    char line[80];
    std::snprintf(line, sizeof line, "%.17g\t%.17g\n", x, y);
    return line;
}

TEST(PointWriter, OneLinePerPointTabSeparated) {
    // The test process keeps the C locale, so printf is the reference here.
    const double ys[] = {0.1, -0.0, 2.5, 1e-5, -1e21, std::numeric_limits<double>::denorm_min(), 1.0 / 3.0};
    TSeries series(colours::Red);
    std::string expected;
    double x = -4.0;
    for (const double y : ys) {
        series.Add(x, y, colours::Red);
        expected += PrintfLine(x, y);
        x += 0.7;
    }
    std::ostringstream out;
    WritePoints(series, out);
    EXPECT_EQ(out.str(), expected);
}

TEST(PointWriter, ManyPointsCrossBlocksAndWavesInOrderOnAnyThreadCount) {
    TSeries series(colours::Blue);
    std::string expected;
    for (int i = 0; i < 230000; ++i) {
        const double x = i * 0.37;
        const double y = std::sin(i) * 1e3;
        series.Add(x, y, colours::Blue);
        expected += PrintfLine(x, y);
    }
    for (const unsigned threads : {1u, 2u, 3u, 16u}) {
        std::ostringstream out;
        WritePoints(series, out, TTextFormat::Tsv, {}, threads);
        EXPECT_TRUE(out.str() == expected) << threads << " threads";
    }
}

TEST(PointWriter, CsvAndJsonLinesNameTheColumns) {
    TSeries series(colours::Red);
    series.Add(0.1, -2, colours::Red);
    series.Add(1e21, std::numeric_limits<double>::infinity(), colours::Red);
    const TPointNames names{"period", "amplitude"};
    std::ostringstream csv;
    WritePoints(series, csv, TTextFormat::Csv, names);
    EXPECT_EQ(csv.str(), "period,amplitude\n0.10000000000000001,-2\n1e+21,inf\n");
    std::ostringstream json;
    WritePoints(series, json, TTextFormat::JsonLines, names);
    EXPECT_EQ(json.str(), "{\"period\":0.10000000000000001,\"amplitude\":-2}\n"
                          "{\"period\":1e+21,\"amplitude\":null}\n");

    // A third column where one is given, named and formatted like the others.
    const std::vector<double> power{0.5, 0.25};
    std::ostringstream csvPower;
    WritePoints(series, csvPower, TTextFormat::Csv, {"period", "amplitude", "power"}, 1, power);
    EXPECT_EQ(csvPower.str(), "period,amplitude,power\n0.10000000000000001,-2,0.5\n1e+21,inf,0.25\n");
    std::ostringstream jsonPower;
    WritePoints(series, jsonPower, TTextFormat::JsonLines, {"period", "amplitude", "power"}, 1, power);
    EXPECT_EQ(jsonPower.str(), "{\"period\":0.10000000000000001,\"amplitude\":-2,\"power\":0.5}\n"
                               "{\"period\":1e+21,\"amplitude\":null,\"power\":0.25}\n");
}

TEST(PointWriter, EmptySeriesWritesNothing) {
    std::ostringstream out;
    WritePoints(TSeries(colours::Lime), out);
    EXPECT_EQ(out.str(), "");
}

} // namespace
} // namespace zeltrovan

// The periodogram's options of zeltrovan-batch: the Lomb–Scargle with its significance, refit
// and prewhitening in the summary rows, the bootstrap's seed, the spectral window, bad input.

#include "BatchProcess.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <sstream>

namespace {

using namespace zeltrovan::testing;

std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == ',') {
        fields.emplace_back();
    }
    return fields;
}

class BatchPeriodogram : public BatchRun {
  protected:
    // "t y" lines: A = 1 at P = 1 and A = 0.3 at P = 1.37 under noise of 0.3, exponential gaps.
    std::string TwoSines() {
        std::mt19937_64 random(5);
        std::exponential_distribution<double> gap(10);
        std::normal_distribution<double> noise(0, 0.3);
        const std::string path = (FScratch / "two_sines.txt").string();
        std::ofstream out(path);
        out.precision(17);
        double t = 0;
        for (int j = 0; j < 400; ++j) {
            const double y = std::sin(2 * std::numbers::pi * t + 0.3) +
                             0.3 * std::sin(2 * std::numbers::pi * t / 1.37 + 2.1) + noise(random);
            out << t << ' ' << y << '\n';
            t += gap(random);
        }
        return path;
    }

    // The CSV rows as maps from column name to text.
    static std::vector<std::map<std::string, std::string>> Rows(const std::string& csv) {
        const std::vector<std::string> lines = Lines(csv);
        std::vector<std::map<std::string, std::string>> rows;
        if (lines.empty()) {
            return rows;
        }
        const std::vector<std::string> names = CsvFields(lines[0]);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::vector<std::string> fields = CsvFields(lines[i]);
            std::map<std::string, std::string> row;
            for (std::size_t c = 0; c < names.size() && c < fields.size(); ++c) {
                row[names[c]] = fields[c];
            }
            rows.push_back(row);
        }
        return rows;
    }
};

// One row a component, each with its refit within three errors of the truth, its significance
// and S/N; the third peak asked for is noise, which the last row's note says.
TEST_F(BatchPeriodogram, PrewhiteningRowsCarryTheFitAndItsSignificance) {
    const std::string data = TwoSines();
    const TRunResult run = Run({"--summary", "--format", "csv", "--fields", "1,2", "--method", "lomb-scargle",
                                "--scan", "auto:5:1", "--components", "3", data});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    const auto rows = Rows(run.Out);
    ASSERT_EQ(rows.size(), 2U) << run.Out;
    const double periods[] = {1, 1.37};
    const double amplitudes[] = {1, 0.3};
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const auto& row = rows[k];
        EXPECT_EQ(row.at("component"), std::to_string(k + 1));
        EXPECT_NEAR(std::stod(row.at("fit_period")), periods[k], 3 * std::stod(row.at("fit_period_error")));
        EXPECT_NEAR(std::stod(row.at("fit_amplitude")), amplitudes[k],
                    3 * std::stod(row.at("fit_amplitude_error")));
        EXPECT_LT(std::stod(row.at("fap")), 1e-6);
        EXPECT_GT(std::stod(row.at("power")), 0);
        EXPECT_GE(std::stod(row.at("snr")), 4);
        EXPECT_EQ(row.at("fap_bootstrap"), "");
    }
    EXPECT_EQ(rows[0].at("note"), "");
    EXPECT_NE(rows[1].at("note").find("prewhitening stopped after 2"), std::string::npos)
        << rows[1].at("note");
}

// The same seed gives the same fap_bootstrap; the text output of the Lomb–Scargle spectrum stays
// period<TAB>amplitude, and CSV adds each bar's power.
TEST_F(BatchPeriodogram, BootstrapRepeatsWithItsSeed) {
    const std::string data = TwoSines();
    const std::vector<std::string> args = {"--summary", "--format",     "csv",    "--fields",  "1,2",
                                           "--method",  "lomb-scargle", "--scan", "0.5:3:300", "--bootstrap",
                                           "50",        "--seed",       "9",      data};
    const TRunResult first = Run(args);
    ASSERT_EQ(first.ExitStatus, 0) << first.Err;
    EXPECT_EQ(Run(args).Out, first.Out);
    EXPECT_EQ(Rows(first.Out).at(0).at("fap_bootstrap"), "0");

    const TRunResult spectrum =
        Run({"--fields", "1,2", "--method", "lomb-scargle", "--scan", "0.5:3:300", data});
    ASSERT_EQ(spectrum.ExitStatus, 0) << spectrum.Err;
    const std::vector<std::string> lines = Lines(spectrum.Out);
    ASSERT_EQ(lines.size(), 300U);
    EXPECT_EQ(lines.front().substr(0, 4), "0.5\t");
    EXPECT_EQ(lines.back().substr(0, 2), "3\t");

    const TRunResult csv =
        Run({"--format", "csv", "--fields", "1,2", "--method", "lomb-scargle", "--scan", "0.5:3:300", data});
    ASSERT_EQ(csv.ExitStatus, 0) << csv.Err;
    const auto bars = Rows(csv.Out);
    ASSERT_EQ(bars.size(), 300U);
    double highest = 0;
    std::string highestPeriod;
    for (std::size_t k = 0; k < bars.size(); ++k) {
        EXPECT_EQ(bars[k].at("amplitude"),
                  CsvFields(lines[k])[0].substr(CsvFields(lines[k])[0].find('\t') + 1));
        const double power = std::stod(bars[k].at("power"));
        EXPECT_GE(power, 0);
        EXPECT_LE(power, 1);
        if (power > highest) {
            highest = power;
            highestPeriod = bars[k].at("period");
        }
    }
    EXPECT_NEAR(std::stod(highestPeriod), 1, 0.01); // the strongest sine's bar has the most power
}

// Only a summary row shows the components, so only a summary run finds them. The bootstrap's
// shuffles of this ramp across the double range put neighbours further apart than a double
// holds, and the derivative of a shuffle overflows: a summary row fails on it, while a run that
// prints the spectrum never shuffles and prints, in every format, what the run without the
// periodogram's options prints.
TEST_F(BatchPeriodogram, OnlyASummaryRunFindsComponents) {
    const std::vector<std::vector<std::string>> periodograms = {
        {"--bootstrap", "50"}, {"--method", "derivative", "--bootstrap", "50", "--components", "3"}};
    for (const char* format : {"tsv", "csv", "json"}) {
        const std::vector<std::string> plain = {
            "--format", format, "--fields", "1,2", "--scan", "2:10:5", "ramp_across_the_double_range.txt"};
        const TRunResult spectrum = Run(plain);
        ASSERT_EQ(spectrum.ExitStatus, 0) << spectrum.Err;
        for (std::vector<std::string> args : periodograms) {
            SCOPED_TRACE(format + (" " + args.back()));
            args.insert(args.end(), plain.begin(), plain.end());
            const TRunResult run = Run(args);
            EXPECT_EQ(run.ExitStatus, 0) << run.Err;
            EXPECT_EQ(run.Out, spectrum.Out);
            EXPECT_EQ(run.Err, spectrum.Err);
            args.insert(args.begin(), "--summary");
            const TRunResult summary = Run(args);
            EXPECT_EQ(summary.ExitStatus, 3);
            EXPECT_NE(summary.Out.find("Floating point overflow."), std::string::npos) << summary.Out;
        }
    }
}

// The window: 1 where the sampling repeats. Readings at whole times have it at every whole
// frequency: period 1 and 0.5 in a scan from 0.5 to 2.
TEST_F(BatchPeriodogram, WindowStandsWhereTheSamplingRepeats) {
    const std::string path = (FScratch / "whole_times.txt").string();
    {
        std::ofstream out(path);
        for (int j = 0; j < 50; ++j) {
            out << j << ' ' << (j % 3) << '\n';
        }
    }
    const TRunResult run = Run({"--fields", "1,2", "--stage", "window", "--scan", "0.5:2:7", path});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 7U);
    EXPECT_NEAR(std::stod(lines.front().substr(lines.front().find('\t') + 1)), 1, 1e-12); // period 0.5
    EXPECT_NEAR(std::stod(lines.back().substr(lines.back().find('\t') + 1)), 0, 0.1);     // period 2
}

// The periods a run prints, the first field of each line.
std::vector<std::string> PrintedPeriods(const TRunResult& run) {
    std::vector<std::string> periods;
    for (const std::string& line : Lines(run.Out)) {
        periods.push_back(line.substr(0, line.find('\t')));
    }
    return periods;
}

// One grid, one printed period a point: the derivative's spectrum, the Lomb–Scargle's and the
// window print the same periods on an even scan, on listed periods and on the automatic grid
// of the same method (whose start depends on it). The derivative's periods of an even scan stay
// 1 / (1 / from - k step), rounded once in extended precision: 0.8272727272727273 third of seven
// from 0.7 to 1.3, where the Lomb–Scargle once printed the reciprocal of the rounded frequency.
TEST_F(BatchPeriodogram, EveryMethodPrintsTheGridsPeriods) {
    const std::string data = TwoSines();
    // Periods whose rounded reciprocal does not round back to them, most of them.
    const std::string listed = (FScratch / "listed_periods.txt").string();
    std::vector<double> periods;
    {
        std::ofstream out(listed);
        out.precision(17);
        for (int k = 0; k < 60; ++k) {
            periods.push_back(0.7 + k * 0.01234567);
            out << periods.back() << '\n';
        }
    }
    struct TCase {
        std::vector<std::string> Grid;
        std::vector<std::string> Method; // the method's automatic grid, also the window's
        std::size_t Count;               // 0: the automatic grid's own
    };
    const TCase cases[] = {
        {{"--scan", "0.7:1.3:7"}, {}, 7},
        {{"--scan", "0.5:50:100000"}, {}, 100000},
        {{"--scan-periods", listed}, {}, 60},
        {{"--scan", "auto"}, {"--method", "derivative"}, 0},
        {{"--scan", "auto:5:1"}, {"--method", "lomb-scargle"}, 0},
    };
    for (const TCase& c : cases) {
        const std::string what = c.Grid[1] + (c.Method.empty() ? "" : " " + c.Method[1]);
        const auto printed = [&](std::vector<std::string> args) {
            args.insert(args.begin(), {"--fields", "1,2"});
            args.insert(args.end(), c.Grid.begin(), c.Grid.end());
            args.push_back(data);
            const TRunResult run = Run(args);
            EXPECT_EQ(run.ExitStatus, 0) << what << ": " << run.Err;
            return PrintedPeriods(run);
        };
        std::vector<std::vector<std::string>> runs;
        if (c.Method.empty()) {
            runs = {{"--method", "derivative"}, {"--method", "lomb-scargle"}, {"--stage", "window"}};
        } else {
            runs = {c.Method, c.Method};
            runs[1].insert(runs[1].end(), {"--stage", "window"});
        }
        const std::vector<std::string> first = printed(runs[0]);
        if (c.Count != 0) {
            EXPECT_EQ(first.size(), c.Count) << what;
        } else {
            EXPECT_GT(first.size(), 900U) << what;
        }
        for (std::size_t r = 1; r < runs.size(); ++r) {
            EXPECT_TRUE(printed(runs[r]) == first) << what << " " << runs[r][1] << " prints other periods";
        }
        if (c.Grid[1] == "0.7:1.3:7") {
            ASSERT_EQ(first.size(), 7U);
            EXPECT_EQ(first[2], "0.8272727272727273");
        }
        if (c.Grid[0] == "--scan-periods") {
            ASSERT_EQ(first.size(), periods.size());
            for (std::size_t k = 0; k < periods.size(); ++k) {
                EXPECT_EQ(std::stod(first[k]), periods[k]) << k;
            }
        }
        // The summary's peaks, each component's too, are points of the same grid.
        for (const char* method : {"derivative", "lomb-scargle"}) {
            if (!c.Method.empty() && c.Method[1] != method) {
                continue;
            }
            std::vector<std::string> args = {"--summary", "--format", "csv",          "--fields", "1,2",
                                             "--method",  method,     "--components", "2"};
            args.insert(args.end(), c.Grid.begin(), c.Grid.end());
            args.push_back(data);
            const TRunResult run = Run(args);
            ASSERT_EQ(run.ExitStatus, 0) << what << " " << method << ": " << run.Err;
            const auto rows = Rows(run.Out);
            EXPECT_FALSE(rows.empty()) << what << " " << method;
            for (const auto& row : rows) {
                EXPECT_NE(std::find(first.begin(), first.end(), row.at("best_period")), first.end())
                    << what << " " << method << ": " << row.at("best_period");
            }
        }
    }
}

// A third field weighs each value by 1 / sigma^2: the good half's small errors narrow the fit's.
// A zero sigma stops the reading there (M5, status 4) with the points before it.
TEST_F(BatchPeriodogram, ErrorsWeighAndABadSigmaIsM5) {
    std::mt19937_64 random(8);
    std::normal_distribution<double> noise;
    const std::string path = (FScratch / "with_errors.txt").string();
    {
        std::ofstream out(path);
        out.precision(17);
        for (int j = 0; j < 300; ++j) {
            const double t = 0.05 * j;
            const double sigma = j < 150 ? 0.05 : 1.0;
            out << t << ' ' << std::sin(2 * std::numbers::pi * t / 1.3) + sigma * noise(random) << ' '
                << sigma << '\n';
        }
    }
    const auto fitError = [&](const char* fields) {
        const TRunResult run = Run({"--summary", "--format", "csv", "--fields", fields, "--method",
                                    "lomb-scargle", "--scan", "0.5:3:500", path});
        EXPECT_EQ(run.ExitStatus, 0) << run.Err;
        return std::stod(Rows(run.Out).at(0).at("fit_amplitude_error"));
    };
    EXPECT_LT(fitError("1,2,3") * 3, fitError("1,2"));

    {
        std::ofstream out(path, std::ios::app);
        out << "16 0.5 0\n17 0.5 1\n";
    }
    const TRunResult run = Run({"--summary", "--format", "csv", "--fields", "1,2,3", "--method",
                                "lomb-scargle", "--scan", "0.5:3:500", path});
    EXPECT_EQ(run.ExitStatus, 4);
    const auto rows = Rows(run.Out); // the first line of the row: the note's lines follow in its quotes
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].at("reading"), "M5");
    EXPECT_EQ(rows[0].at("points"), "300");
}

// A single point stops the Lomb–Scargle and the window where it stops the derivative: status 1
// with the chain's own message.
TEST_F(BatchPeriodogram, OnePointStopsAsTheChainDoes) {
    const std::string path = (FScratch / "one_point.txt").string();
    std::ofstream(path) << "1 5\n";
    const TRunResult chain = Run({"--fields", "1,2", path});
    ASSERT_EQ(chain.ExitStatus, 1);
    for (const char* stage : {"spectrum", "window"}) {
        const TRunResult run = Run({"--fields", "1,2", "--method", "lomb-scargle", "--stage", stage, path});
        EXPECT_EQ(run.ExitStatus, 1) << stage;
        EXPECT_EQ(run.Err, chain.Err) << stage;
        EXPECT_EQ(run.Out, "") << stage;
    }
}

// Times that never change leave no period to find: a stop with its message, not a spectrum of
// the sums' roundings, on the given grid and the automatic one.
TEST_F(BatchPeriodogram, OneRepeatedTimeStops) {
    const std::string path = (FScratch / "one_time.txt").string();
    std::ofstream(path) << "1 5\n1 7\n1 4\n1 9\n";
    for (const char* scan : {"1:2:10", "auto"}) {
        for (const char* stage : {"spectrum", "window"}) {
            const TRunResult run =
                Run({"--fields", "1,2", "--method", "lomb-scargle", "--stage", stage, "--scan", scan, path});
            EXPECT_EQ(run.ExitStatus, 1) << stage << " " << scan;
            EXPECT_NE(run.Err.find("two distinct times"), std::string::npos) << run.Err;
            EXPECT_EQ(run.Out, "") << stage << " " << scan;
        }
    }
}

// A grid made from the times is weighed once they are read: beyond the memory the process may
// use it stops that file, naming the need, instead of failing to allocate.
TEST_F(BatchPeriodogram, AnAutomaticGridBeyondMemoryStops) {
    const std::string path = (FScratch / "twenty.txt").string();
    std::ofstream file(path);
    for (int j = 0; j < 20; ++j) {
        file << j << ' ' << (j % 3) << '\n';
    }
    file.close();
    const std::vector<std::vector<std::string>> runs = {
        {"--method", "lomb-scargle"}, {"--method", "derivative"}, {"--stage", "window"}};
    for (std::vector<std::string> args : runs) {
        args.insert(args.end(), {"--fields", "1,2", "--scan", "auto:5:1e9", path});
        const TRunResult run = Run(args);
        EXPECT_EQ(run.ExitStatus, 1) << args[1] << ": " << run.Err;
        EXPECT_NE(run.Err.find("MB a file, more than the"), std::string::npos) << run.Err;
    }
}

// Usage errors exit 2 with one sentence naming what was wrong.
TEST_F(BatchPeriodogram, BadOptionsSayWhat) {
    struct TCase {
        std::vector<std::string> Args;
        std::string Says;
    };
    const TCase cases[] = {
        {{"--method", "fourier", "f"}, "unknown method 'fourier': derivative, lomb-scargle, bls, pdm or ce"},
        {{"--components", "101", "f"}, "--components needs a whole number from 1 to 100, not '101'"},
        {{"--bootstrap", "0", "f"}, "--bootstrap needs a whole number from 1 to 1000000, not '0'"},
        {{"--scan", "auto:5", "f"}, "--scan 'auto:5' is not auto or auto:S:Q"},
        {{"--scan", "auto", "--scan-periods", "p", "f"}, "cannot be given together"},
    };
    for (const TCase& c : cases) {
        const TRunResult run = Run(c.Args);
        EXPECT_EQ(run.ExitStatus, 2) << c.Args[0];
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
    }
}

} // namespace

// The periodogram's options of zeltrovan-batch: the Lomb–Scargle with its significance, refit
// and prewhitening in the summary rows, the bootstrap's seed, the spectral window, bad input.

#include "BatchProcess.h"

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
    EXPECT_EQ(run.ExitStatus, 0);    // a partial reading is the row's status alone
    const auto rows = Rows(run.Out); // the first line of the row: the note's lines follow in its quotes
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].at("status"), "4");
    EXPECT_EQ(rows[0].at("reading"), "M5");
    EXPECT_EQ(rows[0].at("points"), "300");
}

// Only the ratios of the errors count: every sigma times a power of two, as far as 2^-1000 and
// 2^1000 where 1 / sigma^2 alone would vanish or overflow, gives the same row to the last digit.
TEST_F(BatchPeriodogram, ErrorsOfAnyScaleWeighAlike) {
    std::mt19937_64 random(3);
    std::normal_distribution<double> noise;
    const std::string path = (FScratch / "scaled_errors.txt").string();
    const auto rowFor = [&](int exponent) {
        {
            std::ofstream out(path);
            out.precision(17);
            std::mt19937_64 same(random);
            for (int j = 0; j < 200; ++j) {
                const double t = 0.05 * j;
                const double sigma = j % 3 == 0 ? 0.05 : 0.4;
                out << t << ' ' << std::sin(2 * std::numbers::pi * t / 1.3) + sigma * noise(same) << ' '
                    << std::ldexp(sigma, exponent) << '\n';
            }
        }
        const TRunResult run = Run({"--summary", "--fields", "1,2,3", "--method", "lomb-scargle",
                                    "--bootstrap", "20", "--scan", "0.5:3:500", path});
        EXPECT_EQ(run.ExitStatus, 0) << exponent << ": " << run.Err;
        return run.Out;
    };
    const std::string unscaled = rowFor(0);
    ASSERT_NE(unscaled.find("\t1.29"), std::string::npos) << unscaled; // the period found
    for (const int exponent : {-1000, -520, -30, 7, 520, 1000}) {
        EXPECT_EQ(rowFor(exponent), unscaled) << exponent;
    }
}

// An automatic grid keeps to the bounds of every scan: times too close or too far apart for
// them stop the file with the periods the grid would have taken, before any scan.
TEST_F(BatchPeriodogram, AnAutomaticGridBeyondThePeriodBoundsStops) {
    std::ofstream(FScratch / "tiny.txt") << "0 1\n1e-200 2\n2e-200 1\n3e-200 3\n";
    std::ofstream(FScratch / "huge.txt") << "0 1\n1e200 2\n2e200 1\n3e200 3\n";
    const std::string beyond = ", beyond the 1e-150 to 1e150 every scan keeps to: give --scan auto:S:Q other "
                               "factors, or --scan FROM:TO:COUNT\n";
    const struct {
        std::vector<std::string> Args;
        std::string Periods;
    } cases[] = {
        {{"--scan", "auto", "tiny.txt"}, "from 3e-201 to 3e-200"},
        {{"--method", "lomb-scargle", "tiny.txt"}, "from 2.97029702970297e-201 to 3e-199"},
        {{"--stage", "window", "tiny.txt"}, "from 2.97029702970297e-201 to 3e-199"},
        {{"--scan", "auto", "huge.txt"}, "from 2.9999999999999997e+199 to 3e+200"},
        {{"--summary", "--method", "lomb-scargle", "huge.txt"},
         "from 2.97029702970297e+199 to 2.9999999999999997e+201"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--fields", "1,2", "--strict"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TRunResult result = Run(args, FScratch);
        SCOPED_TRACE(c.Args.front() + " " + c.Args.back());
        EXPECT_EQ(result.ExitStatus, 1);
        const std::string said = "the automatic grid of this file would take periods " + c.Periods + beyond;
        const std::string& where = c.Args.front() == "--summary" ? result.Out : result.Err;
        EXPECT_NE(where.find(c.Args.front() == "--summary" ? said.substr(0, said.size() - 1) : said),
                  std::string::npos)
            << where;
    }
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
        {{"--method", "fourier", "f"}, "unknown method 'fourier': derivative or lomb-scargle"},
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

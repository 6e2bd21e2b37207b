// The periodogram's options of zeltrovan-batch: the Lomb–Scargle with its significance, refit
// and prewhitening in the summary rows, the bootstrap's seed, the spectral window, bad input.

#include "BatchProcess.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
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
    // "t y" lines of shape(t) under noise of the given deviation at `count` times with exponential
    // gaps of mean 0.1, from the seed.
    std::string Series(const char* name, int count, std::uint64_t seed, double deviation,
                       const std::function<double(double)>& shape) {
        std::mt19937_64 random(seed);
        std::exponential_distribution<double> gap(10);
        std::normal_distribution<double> noise(0, deviation);
        const std::string path = (FScratch / name).string();
        std::ofstream out(path);
        out.precision(17);
        double t = 0;
        for (int j = 0; j < count; ++j) {
            const double y = shape(t) + noise(random);
            out << t << ' ' << y << '\n';
            t += gap(random);
        }
        return path;
    }

    // A = 1 at P = 1 and A = 0.3 at P = 1.37 under noise of 0.3.
    std::string TwoSines() {
        return Series("two_sines.txt", 400, 5, 0.3, [](double t) {
            return std::sin(2 * std::numbers::pi * t + 0.3) +
                   0.3 * std::sin(2 * std::numbers::pi * t / 1.37 + 2.1);
        });
    }

    // The CSV rows as maps from column name to text; a quoted field may hold line feeds (a note
    // of two lines), and keeps its quotes.
    static std::vector<std::map<std::string, std::string>> Rows(const std::string& csv) {
        std::vector<std::string> lines;
        for (const std::string& line : Lines(csv)) {
            if (!lines.empty() && std::ranges::count(lines.back(), '"') % 2 == 1) {
                lines.back() += "\n" + line;
            } else {
                lines.push_back(line);
            }
        }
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

// A shape of three harmonics, sin x + 0.5 sin 2x + 0.25 sin 3x at P = 1.37 under noise of 0.05:
// with --terms 3 one row carries the shape, its terms and the peak-to-peak amplitude within a
// few hundredths of the shape's own 2.775; fap stays empty and the note says why, while
// --bootstrap gives fap_bootstrap. --terms 1 keeps every other column of the plain run and
// adds terms 1 and twice the amplitude.
TEST_F(BatchPeriodogram, TermsFitTheShapeAndSayWhyFapIsEmpty) {
    const std::string data = Series("shape.txt", 500, 8, 0.05, [](double t) {
        const double x = 2 * std::numbers::pi * t / 1.37;
        return std::sin(x) + 0.5 * std::sin(2 * x) + 0.25 * std::sin(3 * x);
    });
    const std::vector<std::string> common = {"--summary", "--format", "csv",         "--fields",
                                             "1,2",       "--method", "lomb-scargle"};
    std::vector<std::string> three = common;
    three.insert(three.end(), {"--terms", "3", "--bootstrap", "20", data});
    const TRunResult run = Run(three);
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    const auto rows = Rows(run.Out);
    ASSERT_EQ(rows.size(), 1U) << run.Out;
    const auto& row = rows[0];
    EXPECT_EQ(row.at("terms"), "3");
    EXPECT_NEAR(std::stod(row.at("fit_period")), 1.37, 3 * std::stod(row.at("fit_period_error")));
    EXPECT_NEAR(std::stod(row.at("fit_amplitude")), 1, 3 * std::stod(row.at("fit_amplitude_error")));
    // sin x + 0.5 sin 2x + 0.25 sin 3x peaks at 1.38757 near x = 0.8274 and is odd.
    EXPECT_NEAR(std::stod(row.at("peak_to_peak")), 2.77514, 0.03);
    EXPECT_EQ(row.at("fap"), "");
    EXPECT_EQ(row.at("fap_bootstrap"), "0");
    EXPECT_GT(std::stod(row.at("power")), 0.9);
    EXPECT_NE(row.at("note").find("Baluev's false-alarm probability holds for one term only"),
              std::string::npos)
        << row.at("note");

    std::vector<std::string> plainArgs = common;
    plainArgs.push_back(data);
    std::vector<std::string> oneArgs = common;
    oneArgs.insert(oneArgs.end(), {"--terms", "1", data});
    const auto plain = Rows(Run(plainArgs).Out);
    const auto one = Rows(Run(oneArgs).Out);
    ASSERT_EQ(plain.size(), 1U);
    ASSERT_EQ(one.size(), 1U);
    for (const auto& [name, value] : plain[0]) {
        EXPECT_EQ(one[0].at(name), value) << name;
    }
    EXPECT_EQ(one[0].at("terms"), "1");
    EXPECT_DOUBLE_EQ(std::stod(one[0].at("peak_to_peak")), 2 * std::stod(plain[0].at("fit_amplitude")));
    EXPECT_EQ(plain[0].count("terms"), 0U);
}

// With --terms 2 each row still says whether its component is counted real and why not: the
// fundamental of a strong two-harmonic shape, judged by its bootstrap, is significant with no
// flag, its white-noise errors at most the scaled ones and the residuals' colour given.
TEST_F(BatchPeriodogram, TermsKeepSignificanceFlagsAndNoiseColumns) {
    const std::string data = Series("two_terms.txt", 400, 8, 0.05, [](double t) {
        const double x = 2 * std::numbers::pi * t / 0.91;
        return std::sin(x) + 0.4 * std::sin(2 * x + 0.5);
    });
    const TRunResult run = Run({"--summary", "--format", "csv", "--fields", "1,2", "--method", "lomb-scargle",
                                "--terms", "2", "--bootstrap", "20", data});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    const auto rows = Rows(run.Out);
    ASSERT_EQ(rows.size(), 1U) << run.Out;
    const auto& row = rows[0];
    EXPECT_EQ(row.at("terms"), "2");
    EXPECT_NEAR(std::stod(row.at("fit_period")), 0.91, 1e-3);
    EXPECT_EQ(row.at("fap"), "");
    EXPECT_EQ(row.at("fap_bootstrap"), "0");
    EXPECT_EQ(row.at("significant"), "yes");
    EXPECT_EQ(row.at("flags"), "");
    EXPECT_EQ(row.at("fit_epoch"), "0");
    EXPECT_LE(std::stod(row.at("fit_amplitude_error_white")), std::stod(row.at("fit_amplitude_error")));
    EXPECT_GT(std::stod(row.at("noise_runs")), 1);
    EXPECT_GT(std::stod(row.at("noise_beta")), 0);
}

// A sawtooth pulsator, five harmonics of amplitude 1/k at P = 0.5671, with an independent mode of
// amplitude 0.05 at P = 0.3179 under noise of 0.01: with one term prewhitening reports the
// harmonics named 2f1 to 5f1 and the mode unnamed; with five terms the shape is one component
// and the mode the second, unnamed, and nothing else stands out.
TEST_F(BatchPeriodogram, HarmonicsOfASawtoothAreNamedOrCarried) {
    const std::string data = Series("sawtooth.txt", 600, 12, 0.01, [](double t) {
        double y = 0.05 * std::sin(2 * std::numbers::pi * t / 0.3179 + 1.0);
        for (int k = 1; k <= 5; ++k) {
            y += std::sin(2 * std::numbers::pi * k * t / 0.5671) / k;
        }
        return y;
    });
    struct TCase {
        const char* Terms;
        const char* Components;
        std::vector<std::string> Relations;
        std::vector<double> Periods;
    };
    const TCase cases[] = {
        {"1",
         "7",
         {"", "2f1", "3f1", "4f1", "5f1", ""},
         {0.5671, 0.5671 / 2, 0.5671 / 3, 0.5671 / 4, 0.5671 / 5, 0.3179}},
        {"5", "3", {"", ""}, {0.5671, 0.3179}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Terms);
        const TRunResult run = Run({"--summary", "--format", "csv", "--fields", "1,2", "--method",
                                    "lomb-scargle", "--terms", c.Terms, "--components", c.Components, data});
        ASSERT_EQ(run.ExitStatus, 0) << run.Err;
        const auto rows = Rows(run.Out);
        ASSERT_EQ(rows.size(), c.Relations.size()) << run.Out;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(rows[k].at("relation"), c.Relations[k]);
            EXPECT_NEAR(std::stod(rows[k].at("fit_period")), c.Periods[k], 1e-3 * c.Periods[k]);
        }
        EXPECT_NE(rows.back().at("note").find("prewhitening stopped after " + std::to_string(rows.size())),
                  std::string::npos)
            << rows.back().at("note");
    }
}

// --stage fold on a shape of two harmonics at P = 0.731 on a Julian-date axis: a line a point,
// phase, value and model, phases ascending within [0, 1), the model within the noise of the
// values at the Lomb–Scargle's best period with two terms and at --period 0.731 with the
// derivative method's options; at a wrong period the model misses them.
TEST_F(BatchPeriodogram, FoldGivesPhaseValueAndModelByPhase) {
    const std::string data = Series("folded.txt", 400, 21, 0.05, [](double t) {
        const double x = 2 * std::numbers::pi * (2459000.5 + t) / 0.731;
        return 5 + std::sin(x + 1) + 0.4 * std::sin(2 * x);
    });
    // The times as written, on the Julian-date axis.
    const std::string julian = (FScratch / "julian.txt").string();
    {
        std::ifstream in(data);
        std::ofstream out(julian);
        out.precision(17);
        for (double t, y; in >> t >> y;) {
            out << 2459000.5 + t << ' ' << y << '\n';
        }
    }
    struct TCase {
        std::vector<std::string> Args;
        bool Fits;
    };
    const TCase cases[] = {
        {{"--method", "lomb-scargle", "--terms", "2"}, true},
        {{"--period", "0.731", "--terms", "2", "--method", "lomb-scargle"}, true},
        {{"--period", "0.731"}, false}, // one sine leaves the second harmonic: 0.28 rms
        {{"--period", "0.6"}, false},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> args = {"--fields", "1,2", "--stage", "fold"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        args.push_back(julian);
        SCOPED_TRACE(args[5]);
        const TRunResult run = Run(args);
        ASSERT_EQ(run.ExitStatus, 0) << run.Err;
        const std::vector<std::string> lines = Lines(run.Out);
        ASSERT_EQ(lines.size(), 400U);
        double previous = 0, squares = 0;
        for (const std::string& line : lines) {
            std::istringstream fields(line);
            double phase = 0, value = 0, model = 0;
            ASSERT_TRUE(fields >> phase >> value >> model) << line;
            EXPECT_GE(phase, previous);
            EXPECT_LT(phase, 1);
            previous = phase;
            squares += (value - model) * (value - model);
        }
        const double rms = std::sqrt(squares / 400);
        if (c.Fits) {
            EXPECT_LT(rms, 0.06);
        } else {
            EXPECT_GT(rms, 0.2);
        }
    }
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

// A block bootstrap repeats with its seed and leaves a strong sine significant, with a fixed
// block and one from the residuals' runs. A block longer than half a file's points is a usage
// error of that file, for either method: its row says so with status 2 while the other file's
// row is whole, and the run exits 2 with or without --strict.
TEST_F(BatchPeriodogram, BlockBootstrapKeepsAStrongSineAndRefusesLongBlocks) {
    const std::string data = TwoSines();
    for (const std::string block : {"20", "auto"}) {
        SCOPED_TRACE(block);
        const std::vector<std::string> args = {"--summary", "--format", "csv",          "--fields",
                                               "1,2",       "--method", "lomb-scargle", "--bootstrap",
                                               "40",        "--block",  block,          data};
        const TRunResult run = Run(args);
        ASSERT_EQ(run.ExitStatus, 0) << run.Err;
        EXPECT_EQ(Run(args).Out, run.Out);
        EXPECT_EQ(Rows(run.Out).at(0).at("fap_bootstrap"), "0");
    }
    const std::string few = Series("few.txt", 30, 5, 0.3, [](double t) { return std::sin(t); });
    for (const char* method : {"lomb-scargle", "derivative"}) {
        for (const bool strict : {false, true}) {
            SCOPED_TRACE(std::string(method) + (strict ? " strict" : ""));
            std::vector<std::string> args = {"--summary", "--format",    "csv", "--fields", "1,2", "--method",
                                             method,      "--bootstrap", "20",  "--block",  "100", data,
                                             few};
            if (strict) {
                args.insert(args.begin(), "--strict");
            }
            const TRunResult run = Run(args);
            EXPECT_EQ(run.ExitStatus, 2) << run.Err;
            const auto rows = Rows(run.Out);
            ASSERT_FALSE(rows.empty()) << run.Out;
            EXPECT_EQ(rows.front().at("status"), "0");
            EXPECT_EQ(rows.back().at("status"), "2");
            EXPECT_NE(rows.back().at("note").find("--block 100 is more than half of the file's 30 points"),
                      std::string::npos)
                << rows.back().at("note");
        }
    }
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

// An even grid of a few frequencies over many points, where the transform's kernel rather
// than the frequencies sets its fine grid (a different one at each accuracy): the Lomb–Scargle
// of every short grid is the sum term by term at the same printed periods.
TEST_F(BatchPeriodogram, ShortEvenGridsOfManyPointsAreTheDirectSums) {
    const std::string data = Series("many_points.txt", 100000, 11, 0.3,
                                    [](double t) { return std::sin(2 * std::numbers::pi * t / 1.3); });
    const auto powers = [](const TRunResult& run) {
        std::vector<double> power;
        for (const std::string& line : Lines(run.Out)) {
            power.push_back(std::stod(line.substr(line.find('\t') + 1)));
        }
        return power;
    };
    const std::string listed = (FScratch / "short_grid_periods.txt").string();
    for (int count = 1; count <= 20; ++count) {
        const TRunResult even = Run(
            {"--fields", "1,2", "--method", "lomb-scargle", "--scan", "1:2:" + std::to_string(count), data});
        ASSERT_EQ(even.ExitStatus, 0) << count << ": " << even.Err;
        const std::vector<std::string> periods = PrintedPeriods(even);
        ASSERT_EQ(periods.size(), static_cast<std::size_t>(count));
        {
            std::ofstream out(listed);
            for (const std::string& period : periods) {
                out << period << '\n';
            }
        }
        const TRunResult direct =
            Run({"--fields", "1,2", "--method", "lomb-scargle", "--scan-periods", listed, data});
        ASSERT_EQ(direct.ExitStatus, 0) << count << ": " << direct.Err;
        ASSERT_EQ(PrintedPeriods(direct), periods) << count;
        const std::vector<double> fast = powers(even);
        const std::vector<double> exact = powers(direct);
        const double largest = *std::max_element(exact.begin(), exact.end());
        for (std::size_t k = 0; k < exact.size(); ++k) {
            EXPECT_NEAR(fast[k], exact[k], 1e-9 * largest) << count << " frequencies, the " << k << "th";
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
        {{"--scan", "auto", "tiny.txt"}, "from 2.1428571428571427e-200 to 3e-200"},
        {{"--method", "lomb-scargle", "tiny.txt"}, "from 2.1428571428571427e-200 to 3e-200"},
        {{"--stage", "window", "tiny.txt"}, "from 2.1428571428571427e-200 to 3e-200"},
        {{"--scan", "auto", "huge.txt"}, "from 2.1428571428571427e+200 to 3e+200"},
        {{"--summary", "--method", "lomb-scargle", "huge.txt"}, "from 2.1428571428571427e+200 to 3e+200"},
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

// Periods within the bounds but more than 2^50 cycles of the highest frequency over the span
// stop the file in words (status 1), not as a failure of the transform.
TEST_F(BatchPeriodogram, AnAutomaticGridOfTooManyCyclesStops) {
    std::ofstream(FScratch / "even.txt") << "0 1\n1 2\n2 1\n3 3\n4 2\n";
    for (const char* method : {"lomb-scargle", "derivative"}) {
        const TRunResult result =
            Run({"--fields", "1,2", "--strict", "--method", method, "--scan", "auto:1e-9:1e15", "even.txt"},
                FScratch);
        SCOPED_TRACE(method);
        EXPECT_EQ(result.ExitStatus, 1);
        EXPECT_NE(result.Err.find(
                      "the automatic grid of this file would go down to a period of 1.5999999999999996e-15, "
                      "more than 2^50 cycles over the times' span of 4, which the scan cannot place"),
                  std::string::npos)
            << result.Err;
    }
    // Just below: the scan runs.
    const TRunResult below = Run(
        {"--fields", "1,2", "--method", "lomb-scargle", "--summary", "--scan", "auto:1e-9:1e11", "even.txt"},
        FScratch);
    EXPECT_EQ(below.ExitStatus, 0) << below.Out;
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
        {{"--scan", "auto:5:5:0", "f"}, "--scan 'auto:5:5:0' is not auto or auto:S:Q"},
        {{"--scan", "auto:5:5:2:1", "f"}, "--scan 'auto:5:5:2:1' is not auto or auto:S:Q"},
        {{"--snr-width", "0", "f"}, "--snr-width must be a positive frequency"},
        {{"--epoch", "noon", "f"}, "--epoch must be mean or a time with '.' as decimal point, not 'noon'"},
        {{"--detrend", "11", "f"}, "--detrend needs a whole number from 0 to 10, not '11'"},
        {{"--detrend", "-1", "f"}, "--detrend needs a whole number from 0 to 10, not '-1'"},
        {{"--segments", "0", "f"}, "--segments must be a positive gap"},
        {{"--block", "0", "f"}, "--block must be auto or a whole number of points from 1, not '0'"},
        {{"--block", "often", "f"}, "--block must be auto or a whole number of points from 1, not 'often'"},
        {{"--snr-width", "-0.1", "f"}, "--snr-width must be a positive frequency"},
        {{"--scan", "auto", "--scan-periods", "p", "f"}, "cannot be given together"},
    };
    for (const TCase& c : cases) {
        const TRunResult run = Run(c.Args);
        EXPECT_EQ(run.ExitStatus, 2) << c.Args[0];
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
    }
}

} // namespace

// --method multiband of zeltrovan-batch: the band field, the per-band columns of a summary row and
// the bad input of bands.

#include "BatchProcess.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>

namespace {

using namespace zeltrovan::testing;

// A CSV line's fields, a quoted field (a comma list) unquoted.
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::vector<double> Numbers(const std::string& list) {
    std::vector<double> numbers;
    std::istringstream in(list);
    for (std::string piece; std::getline(in, piece, ',');) {
        numbers.push_back(std::stod(piece));
    }
    return numbers;
}

class BatchMultiband : public BatchRun {
  protected:
    // Three bands of 60 points each at their own times over 100 days, period 2.7, amplitudes
    // 1, 0.7 and 0.4 on offsets 10, 11 and 12, noise 0.1: "time mag err band" lines after a
    // header, with the labels given, which first come in their order, and `extra` lines at the end.
    std::string Bands(const char* name, const std::vector<std::string>& labels,
                      const std::string& extra = {}) {
        std::mt19937_64 random(28);
        std::uniform_real_distribution<double> when(0, 100);
        std::normal_distribution<double> noise(0, 0.1);
        struct TRow {
            double Time, Value;
            std::string Band;
        };
        std::vector<TRow> rows;
        const double amplitude[] = {1, 0.7, 0.4};
        for (std::size_t b = 0; b < 3; ++b) {
            for (int j = 0; j < 60; ++j) {
                const double t = j == 0 ? 0.01 * static_cast<double>(b) : when(random);
                rows.push_back({t,
                                10 + static_cast<double>(b) +
                                    amplitude[b] * std::sin(2 * std::numbers::pi * t / 2.7) + noise(random),
                                labels[b]});
            }
        }
        std::ranges::sort(rows, {}, &TRow::Time);
        const std::string path = (FScratch / name).string();
        std::ofstream out(path);
        out.precision(17);
        out << "time mag err band\n";
        for (const TRow& row : rows) {
            out << row.Time << ' ' << row.Value << " 0.1 " << row.Band << '\n';
        }
        out << extra;
        return path;
    }

    // The single row of a summary run as column name and text; a quoted note may hold line feeds.
    std::vector<std::pair<std::string, std::string>> Row(const TRunResult& run) {
        std::vector<std::string> lines;
        for (const std::string& line : Lines(run.Out)) {
            if (!lines.empty() && std::ranges::count(lines.back(), '"') % 2 == 1) {
                lines.back() += "\n" + line;
            } else {
                lines.push_back(line);
            }
        }
        EXPECT_EQ(lines.size(), 2U) << run.Out << run.Err;
        std::vector<std::pair<std::string, std::string>> row;
        if (lines.size() == 2) {
            const std::vector<std::string> names = CsvFields(lines[0]), fields = CsvFields(lines[1]);
            for (std::size_t c = 0; c < names.size() && c < fields.size(); ++c) {
                row.emplace_back(names[c], fields[c]);
            }
        }
        return row;
    }
    static std::string Field(const std::vector<std::pair<std::string, std::string>>& row,
                             const std::string& name) {
        const auto found = std::ranges::find(row, name, &std::pair<std::string, std::string>::first);
        return found != row.end() ? found->second : "(no column " + name + ")";
    }
};

// The header's band column by its name, or a band field by number with the error field left
// empty: the shared period, each band's amplitude and offset and its points; labels are labels,
// numbers or words alike.
TEST_F(BatchMultiband, RowsGiveEveryBandsFit) {
    const std::string words = Bands("words.txt", {"g", "r", "i"});
    const std::string numbers = Bands("numbers.txt", {"7", "3.5", "1"});
    const TRunResult named =
        Run({"--method", "multiband", "--fields", "time,mag,err", "--summary", "--format", "csv", words});
    const TRunResult numbered =
        Run({"--method", "multiband", "--fields", "1,2,,4", "--skip", "1", "--summary", "--format", "csv",
             "--terms-base", "1", "--terms-band", "1", numbers});
    ASSERT_EQ(named.ExitStatus, 0) << named.Err;
    ASSERT_EQ(numbered.ExitStatus, 0) << numbered.Err;
    const auto row = Row(named);
    EXPECT_NEAR(std::stod(Field(row, "best_period")), 2.7, 0.01);
    EXPECT_GT(std::stod(Field(row, "power")), 0.9);
    EXPECT_EQ(Field(row, "band_names"), "g,r,i");
    EXPECT_EQ(Field(row, "band_points"), "60,60,60");
    const std::vector<double> amplitudes = Numbers(Field(row, "band_amplitudes"));
    const std::vector<double> offsets = Numbers(Field(row, "band_offsets"));
    ASSERT_EQ(amplitudes.size(), 3U);
    ASSERT_EQ(offsets.size(), 3U);
    for (std::size_t b = 0; b < 3; ++b) {
        EXPECT_NEAR(amplitudes[b], (std::vector{1.0, 0.7, 0.4})[b], 0.05);
        EXPECT_NEAR(offsets[b], 10.0 + static_cast<double>(b), 0.05);
    }
    // Without errors the weights are equal, as the errors here are: the same fit, other labels.
    const auto other = Row(numbered);
    EXPECT_EQ(Field(other, "band_names"), "7,3.5,1");
    for (const char* column : {"best_period", "power", "band_amplitudes", "band_offsets", "band_points"}) {
        EXPECT_EQ(Field(other, column), Field(row, column)) << column;
    }
}

// A line without its band is M5, the points before it kept; a band too short for its terms is
// left out with a note and empty columns; more than 64 bands stop the file; and the command
// lines that cannot mean a multiband run are refused.
TEST_F(BatchMultiband, BadBandsAndCommandLines) {
    const std::string fine = Bands("fine.txt", {"g", "r", "i"});
    const std::string cut = Bands("cut.txt", {"g", "r", "i"}, "101 10.5 0.1\n102 10.6 0.1 g\n");
    const std::string short_ = Bands("short.txt", {"g", "r", "i"}, "101 13 0.1 z\n102 13.2 0.1 z\n");
    const std::string many = (FScratch / "many.txt").string();
    {
        std::ofstream out(many);
        for (int j = 0; j < 260; ++j) {
            out << j << ' ' << std::sin(j) << " b" << j % 65 << '\n';
        }
    }
    const std::vector<std::string> summary{"--method",  "multiband", "--fields", "time,mag,err,band",
                                           "--summary", "--format",  "csv"};
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), summary.begin(), summary.end());
        return Row(Run(args));
    };
    const auto cutRow = run({cut});
    EXPECT_EQ(Field(cutRow, "reading"), "M5");
    EXPECT_EQ(Field(cutRow, "points"), "180");
    EXPECT_EQ(Field(cutRow, "status"), "4");
    EXPECT_EQ(Field(cutRow, "band_points"), "60,60,60");

    const auto shortRow = run({"--terms-band", "1", short_});
    EXPECT_EQ(Field(shortRow, "status"), "0");
    EXPECT_EQ(Field(shortRow, "band_names"), "g,r,i,z");
    EXPECT_EQ(Field(shortRow, "band_points"), "60,60,60,0");
    EXPECT_EQ(Numbers(Field(shortRow, "band_amplitudes")).size(), 3U);
    EXPECT_TRUE(Field(shortRow, "band_offsets").ends_with(",")) << Field(shortRow, "band_offsets");
    EXPECT_NE(Field(shortRow, "note").find("has 2 points, fewer than the 3"), std::string::npos)
        << Field(shortRow, "note");
    // Without own terms a band needs one point: the short band takes part.
    EXPECT_EQ(Field(run({"--terms-band", "0", short_}), "band_points"), "60,60,60,2");

    const auto manyRow = run({"--fields", "1,2,,3", many});
    EXPECT_EQ(Field(manyRow, "status"), "1");
    EXPECT_NE(Field(manyRow, "note").find("65 bands, more than the 64"), std::string::npos);

    const std::vector<std::string> refused[] = {
        {"--method", "multiband", fine},
        {"--method", "lomb-scargle", "--fields", "1,2,3,4", fine},
        {"--terms-band", "2", "--fields", "1,2", fine},
        {"--method", "multiband", "--fields", "1,2,3,4", "--terms-base", "0", "--terms-band", "0", fine},
        {"--method", "multiband", "--fields", "1,2,3,4", "--components", "2", fine},
        {"--method", "multiband", "--fields", "1,2,3,4", "--terms-band", "11", fine},
    };
    for (const std::vector<std::string>& args : refused) {
        const TRunResult refusal = Run(args);
        EXPECT_EQ(refusal.ExitStatus, 2) << args[1] << ' ' << args[3];
        EXPECT_FALSE(refusal.Err.empty());
    }
}

} // namespace

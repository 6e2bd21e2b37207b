// Survey files through zeltrovan-batch: fields named by a header, rows without a point left
// out and counted in the summary, and times in any order for the methods that need none.

#include "BatchProcess.h"
#include "support/FitsTables.h"
#include "support/GzipBytes.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace zeltrovan::testing;

const std::string Prefix = "zeltrovan-batch: ";
const std::string TimesSorted =
    "the times were not in order: the points were sorted by time (equal times in file order)";

// The fields of a row of texts without quotes, split at each separator.
std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t at; (at = line.find(separator, from)) != std::string::npos; from = at + 1) {
        fields.push_back(line.substr(from, at - from));
    }
    fields.push_back(line.substr(from));
    return fields;
}

class BatchSurveyData : public BatchRun {
  protected:
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(FScratch / name, std::ios::binary) << bytes;
        return (FScratch / name).string();
    }

    // A sine of period 1.7 at uneven times, as "time,flux,flux_err" rows in the given order of
    // the points (by index).
    static std::string SineRows(const std::vector<int>& order) {
        std::string rows;
        for (const int i : order) {
            const double t = 0.37 * i + 0.1 * std::sin(i);
            char row[96];
            std::snprintf(row, sizeof row, "%.17g,%.17g,%.17g\n", t, std::sin(2 * M_PI * t / 1.7),
                          0.1 + 0.01 * (i % 7));
            rows += row;
        }
        return rows;
    }
};

TEST_F(BatchSurveyData, NamedFieldsMissingRowsAndTheSkippedColumn) {
    const std::string rows = SineRows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    const std::string plain = Write("plain.csv", rows);
    // The same points under a comment, a header in another order and case, and rows that hold
    // no point: a blank line, a comment, nan, an empty error and a trailing blank line (the
    // comment above the header is no row).
    std::string survey = "# a survey's light curve\nFLUX_ERR,Time,flux\n";
    for (const std::string& line : Lines(rows)) {
        const std::size_t first = line.find(',');
        const std::size_t second = line.find(',', first + 1);
        survey += line.substr(second + 1) + "," + line.substr(0, first) + "," +
                  line.substr(first + 1, second - first - 1) + "\n";
    }
    survey += "\n# end\n0.2,100,nan\n,101,0.5\n\n";
    const std::string named = Write("named.csv", survey);

    const TRunResult byNumbers = Run({"--summary", "--format", "csv", "--method", "lomb-scargle", "--fields",
                                      "1,2,3", "--delimiter", ",", plain});
    const TRunResult byNames = Run({"--summary", "--format", "csv", "--method", "lomb-scargle", "--fields",
                                    "time,flux,flux_err", "--delimiter", ",", named});
    ASSERT_EQ(byNumbers.ExitStatus, 0) << byNumbers.Err;
    ASSERT_EQ(byNames.ExitStatus, 0) << byNames.Err;
    const std::vector<std::string> numbered = Lines(byNumbers.Out);
    const std::vector<std::string> nameRows = Lines(byNames.Out);
    ASSERT_EQ(numbered.size(), 2u);
    ASSERT_EQ(nameRows.size(), 2u);
    EXPECT_TRUE(numbered[0].starts_with("file,points,skipped,reading,")) << numbered[0];
    EXPECT_EQ(nameRows[0], numbered[0]);
    // The same row but for the file's name and the lines left out.
    std::vector<std::string> expected = Split(numbered[1], ',');
    const std::vector<std::string> got = Split(nameRows[1], ',');
    ASSERT_EQ(expected.size(), got.size());
    EXPECT_EQ(expected[1], "16");
    EXPECT_EQ(expected[2], "0");
    expected[0] = named;
    expected[2] = "5";
    EXPECT_EQ(got, expected);

    // --missing stop: the first such line ends the reading, as before.
    const TRunResult stopped =
        Run({"--stage", "import", "--missing", "stop", "--fields", "time,flux", "--delimiter", ",", named});
    EXPECT_EQ(stopped.ExitStatus, 4);
    EXPECT_EQ(Lines(stopped.Out).size(), 16u);

    // Fixed columns keep their rows as they were: no skipped column.
    const TRunResult fixed = Run({"--summary", "--format", "csv", Fixture("three_points.txt")});
    EXPECT_TRUE(Lines(fixed.Out).at(0).starts_with("file,points,reading,")) << fixed.Out;
}

TEST_F(BatchSurveyData, AHeaderThatLacksANameStopsTheFileWithTheNamesFound) {
    const std::string file = Write("lc.csv", "time,flux\n1,10\n2,20\n");
    const TRunResult single =
        Run({"--stage", "import", "--fields", "time,pdcsap_flux", "--delimiter", ",", file});
    EXPECT_EQ(single.ExitStatus, 1);
    EXPECT_EQ(single.Out, "");
    EXPECT_EQ(single.Err, "The header names no field \"pdcsap_flux\"; it names: \"time\", \"flux\"\n");

    const std::string twice = Write("twice.csv", "time,flux,FLUX\n1,10,11\n");
    const TRunResult rows =
        Run({"--summary", "--strict", "--fields", "time,flux", "--delimiter", ",", twice});
    EXPECT_EQ(rows.ExitStatus, 1);
    const std::vector<std::string> fields = Split(Lines(rows.Out).at(0), '\t');
    ASSERT_EQ(fields.size(), 11u);
    EXPECT_EQ(fields[1], "0");      // points
    EXPECT_EQ(fields[3], "header"); // reading
    EXPECT_EQ(fields[8], "1");      // status
    EXPECT_EQ(fields[9], "The header names \"flux\" twice, as fields 2 and 3");

    const TRunResult badRule = Run({"--missing", "drop", "--fields", "1,2", file});
    EXPECT_EQ(badRule.ExitStatus, 2);
    EXPECT_NE(badRule.Err.find("--missing takes skip or stop, not 'drop'"), std::string::npos) << badRule.Err;
}

// A file of fields whose first row gives no point says which field and why, not that nothing
// was processed; a row that fails after others keeps the reading's stop.
TEST_F(BatchSurveyData, AFirstRowThatGivesNoPointSaysWhy) {
    const struct {
        std::string Bytes;
        std::string Note;
    } cases[] = {
        {"time,flux,err\n1,bright,1\n2,dim,1\n",
         "The first data row's field 2 holds \"bright\", not a number"},
        {"time,flux,err\n\"1\",2,0\n", "The first data row's field 3 holds \"0\", not a usable error"},
        {"time,flux,err\n1,2\n", "The first data row has fewer fields than the reading takes: \"1,2\""},
        {"time,flux,err\n1,2,1\nx,2,1\n", "Файл не обработан!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        const TRunResult run = Run({"--summary", "--strict", "--fields", "time,flux,err", "--delimiter", ",",
                                    Write("lc.csv", c.Bytes)});
        EXPECT_EQ(run.ExitStatus, 1);
        const std::vector<std::string> fields = Split(Lines(run.Out).at(0), '\t');
        ASSERT_EQ(fields.size(), 11u);
        EXPECT_EQ(fields[3], "M5");
        EXPECT_EQ(fields[8], "1");
        EXPECT_EQ(fields[9], c.Note);
    }
}

TEST_F(BatchSurveyData, TimesInAnyOrderForTheMethodsThatNeedNone) {
    std::vector<int> inOrder;
    for (int i = 0; i < 60; ++i) {
        inOrder.push_back(i);
    }
    std::vector<int> shuffled = inOrder;
    for (std::size_t i = 0; i < shuffled.size(); ++i) {
        std::swap(shuffled[i], shuffled[(i * 37 + 11) % shuffled.size()]);
    }
    const std::string sorted = Write("sorted.csv", SineRows(inOrder));
    const std::string mixed = Write("mixed.csv", SineRows(shuffled));
    for (const std::vector<std::string>& stage : {std::vector<std::string>{"--method", "lomb-scargle"},
                                                  std::vector<std::string>{"--stage", "window"}}) {
        SCOPED_TRACE(stage.back());
        std::vector<std::string> args = stage;
        args.insert(args.end(), {"--fields", "1,2,3", "--delimiter", ",", "--scan", "0.5:5:200"});
        std::vector<std::string> sortedArgs = args;
        sortedArgs.push_back(sorted);
        args.push_back(mixed);
        const TRunResult reference = Run(sortedArgs);
        const TRunResult result = Run(args);
        ASSERT_EQ(reference.ExitStatus, 0) << reference.Err;
        EXPECT_EQ(result.ExitStatus, 0) << result.Err;
        EXPECT_EQ(result.Out, reference.Out);
        EXPECT_EQ(reference.Err.find(TimesSorted), std::string::npos);
        EXPECT_NE(result.Err.find(Prefix + TimesSorted + "\n"), std::string::npos) << result.Err;
    }
    // The derivative's steps need the order: the first decrease ends its reading.
    const TRunResult derivative =
        Run({"--summary", "--strict", "--fields", "1,2", "--delimiter", ",", mixed});
    EXPECT_EQ(derivative.ExitStatus, 1);
    EXPECT_NE(derivative.Out.find("\tM4\t"), std::string::npos) << derivative.Out;
}

// numpy.savetxt's rows read in the default positions: the reading goes on as before, with a
// line that names the likely --fields.
TEST_F(BatchSurveyData, FixedPositionsThatCutANumberAreSaid) {
    const std::string savetxt = Write("savetxt.txt", "1.234500000000000000e+03 5.000000000000000000e-01\n"
                                                     "1.234600000000000000e+03 6.000000000000000000e-01\n");
    const TRunResult cut = Run({"--stage", "import", "--line-ends", "any", savetxt});
    EXPECT_EQ(cut.ExitStatus, 0) << cut.Err;
    EXPECT_EQ(cut.Out, "1.2345\t0\n1.2346\t0\n");
    EXPECT_EQ(cut.Err,
              Prefix + "the time field of the first data line ends inside a number: the positions may cut "
                       "it; for fields separated by blanks try --fields 1,2\n");
    const TRunResult fields = Run({"--stage", "import", "--fields", "1,2", savetxt});
    EXPECT_EQ(fields.Out, "1234.5\t0.5\n1234.6\t0.6\n");
    EXPECT_EQ(fields.Err, "");
    // Positions that end at the blanks say nothing.
    const TRunResult clean = Run({"--stage", "import", Fixture("three_points.txt")});
    EXPECT_EQ(clean.Err.find("inside a number"), std::string::npos) << clean.Err;
}

// A TESS-like light curve, plain and compressed: the good rows' points, the flagged and empty
// ones counted, and a table that cannot be read stopping its file alone.
TEST_F(BatchSurveyData, FitsLightCurvesInASurvey) {
    const double nan = std::nan("");
    const std::string fits = (FScratch / "lc.fits").string();
    WriteFits(fits, TessLayout({{1, 2, 3, 4, 5}, {10, 20, nan, 40, 50}, {1, 1, 1, 1, 1}, {0, 0, 0, 4, 0}}));
    const std::string gzip = Write("lc.fits.gz", GzipBytes(ReadFile(fits)));
    const std::string broken = (FScratch / "image.fits").string();
    WriteFits(broken, {{"APERTURE", {}, 0}});

    const TRunResult points = Run({"--stage", "import", gzip});
    EXPECT_EQ(points.ExitStatus, 0) << points.Err;
    EXPECT_EQ(points.Out, "1\t10\n2\t20\n5\t50\n");
    const TRunResult any = Run({"--stage", "import", "--quality", "any", "--fields", "TIME,SAP_FLUX", fits});
    EXPECT_EQ(any.Out, "1\t10\n2\t20\n4\t40\n5\t50\n");

    const TRunResult rows =
        Run({"--summary", "--strict", "--missing", "skip", "--stage", "import", fits, gzip, broken});
    EXPECT_EQ(rows.ExitStatus, 1);
    const std::vector<std::string> lines = Lines(rows.Out);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::size_t row : {0u, 1u}) {
        const std::vector<std::string> fields = Split(lines[row], '\t');
        ASSERT_EQ(fields.size(), 11u) << lines[row];
        EXPECT_EQ(fields[1], "3");    // points
        EXPECT_EQ(fields[2], "2");    // skipped
        EXPECT_EQ(fields[3], "none"); // reading
        EXPECT_EQ(fields[8], "0");
    }
    const std::vector<std::string> refused = Split(lines[2], '\t');
    ASSERT_EQ(refused.size(), 11u);
    EXPECT_EQ(refused[3], "header");
    EXPECT_EQ(refused[8], "1");
    EXPECT_EQ(refused[9], "Cannot read the FITS table of \"" + broken + "\": the file holds no table");

    // A compressed file of no bytes is an empty reading, as an empty file is.
    const TRunResult empty = Run({"--stage", "import", Write("empty.gz", GzipBytes(""))});
    EXPECT_EQ(empty.ExitStatus, 0) << empty.Err;
    EXPECT_EQ(empty.Out, "");

    const TRunResult badHdu = Run({"--hdu", "", fits});
    EXPECT_EQ(badHdu.ExitStatus, 2);
    const TRunResult badQuality = Run({"--quality", "best", fits});
    EXPECT_EQ(badQuality.ExitStatus, 2);
    EXPECT_NE(badQuality.Err.find("--quality takes good or any, not 'best'"), std::string::npos)
        << badQuality.Err;
}

} // namespace

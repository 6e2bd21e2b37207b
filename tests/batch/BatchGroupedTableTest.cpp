// Tables of many series through zeltrovan-batch --group-by: a summary row for each series, as
// the same series in a file of its own gives, in the order the series first appear.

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

// The tests write a table into the scratch directory, run the batch program on it and compare its
// summary rows with known text or with rows of other runs. Where a table is checked against single
// files, both are built from the same rows in one loop, so a difference in the output comes from
// the grouping. The expected rows stand in the order the series first appear, so the loops must
// let the series begin in the order of their keys.
class BatchGroupedTable : public BatchRun {
  protected:
    // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the path is handed to a run. Binary mode keeps the line ends as given.
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(FScratch / name, std::ios::binary) << bytes;
        return (FScratch / name).string();
    }

    // Row i of series s: "time,flux,flux_err", a sine whose period depends on the series.
    static std::string Row(int s, int i) {
        // The sine makes the steps uneven but keeps the times rising: two neighbours differ by
        // 0.37 give or take at most 0.096, so by at least 0.27.
        const double t = 0.37 * i + 0.1 * std::sin(i + s);
        // A double in %.17g takes at most 24 characters, so three of them with two commas and the
        // end mark need 75 of the 96.
        char row[96];
        // With 17 significant digits a double reads back unchanged, so the table and the single
        // file carry the same numbers. The periods are 1.3, 1.7 and 2.1 for series 0, 1 and 2.
        std::snprintf(row, sizeof row, "%.17g,%.17g,%.17g", t, std::sin(2 * M_PI * t / (1.3 + 0.4 * s)),
                      0.1 + 0.01 * (i % 5));
        return row;
    }
};

// Builds one table and three single files from the same rows, then expects the grouped run to
// repeat, after the file's name and the key, what a run on the single file writes.
TEST_F(BatchGroupedTable, EachSeriesGivesTheRowOfItsOwnFile) {
    // Three series whose rows alternate in runs, a comment and a missing value among them;
    // the group field stands between the others.
    const std::vector<std::string> keys = {"TIC 9", "a\"b", "7"};
    // The text of a file for each series, begun with the header it needs when it is read by
    // itself. Index s means the same series here, in keys and in the grouped rows.
    std::vector<std::string> own(keys.size(), "time,flux,flux_err\n");
    // The header spells the field OBJECT while the option below asks for "object", so the test
    // also needs names to match whatever their case.
    std::string table = "# three stars\ntime,OBJECT,flux,flux_err\n";
    for (int i = 0; i < 40; ++i) {
        for (int s = 0; s < 3; ++s) {
            // Series s keeps s + 2 rows and leaves out as many: series 0 has i = 0, 1, 4, 5 and so
            // on, series 1 has 0 to 2 and 6 to 8. Row 0 belongs to all three, which fixes the
            // order of first appearance as that of keys.
            if ((i / (s + 2)) % 2 != 0 && i != 0) {
                continue; // each series' rows come in runs of their own length
            }
            std::string row = Row(s, i);
            // Row 6 is inside a run of series 1 (6 / 3 = 2, even), so the missing value does reach
            // the files. It is put in before the row is copied, so that both the table and the
            // single file hold it.
            if (s == 1 && i == 6) {
                row = row.substr(0, row.find(',')) + ",nan,0.1";
            }
            own[static_cast<std::size_t>(s)] += row + "\n";
            const std::size_t comma = row.find(',');
            // In CSV a quote inside a field is doubled and the field is quoted, so the key a"b
            // stands as "a""b". The other two keys need no quotes, even the one with a space.
            const std::string quoted = s == 1 ? "\"a\"\"b\"" : keys[static_cast<std::size_t>(s)];
            // The key goes in behind the time, which moves the flux and its error one field to the
            // right of where the single file has them. Naming the fields in --fields makes the
            // same options fit both layouts.
            table += row.substr(0, comma) + "," + quoted + row.substr(comma) + "\n";
        }
    }
    const std::string tablePath = Write("table.csv", table);
    for (const char* method : {"lomb-scargle", "derivative"}) {
        SCOPED_TRACE(method);
        // Options shared by the grouped and the single runs. Anything that changes the numbers
        // belongs here, or the rows would differ for a reason other than grouping.
        const std::vector<std::string> common = {"--summary",          "--format",    "csv",
                                                 "--method",           method,        "--fields",
                                                 "time,flux,flux_err", "--delimiter", ","};
        std::vector<std::string> grouped = common;
        // Two jobs may finish the series in another order than they began; the rows are still
        // expected in the order of first appearance.
        grouped.insert(grouped.end(), {"--group-by", "object", "--jobs", "2", tablePath});
        const TRunResult byGroup = Run(grouped);
        const std::vector<std::string> rows = Lines(byGroup.Out);
        // A CSV header and three series make four rows. The assertion stops the test before rows
        // is indexed up to 3.
        ASSERT_EQ(rows.size(), 4u) << byGroup.Out << byGroup.Err;
        EXPECT_TRUE(rows[0].starts_with("file,series,points,skipped,reading,")) << rows[0];
        for (std::size_t s = 0; s < keys.size(); ++s) {
            std::vector<std::string> single = common;
            single.push_back(Write("own" + std::to_string(s) + ".csv", own[s]));
            const TRunResult alone = Run(single);
            const std::vector<std::string> aloneRows = Lines(alone.Out);
            ASSERT_EQ(aloneRows.size(), 2u) << alone.Err;
            EXPECT_EQ(byGroup.ExitStatus, alone.ExitStatus);
            // The same fields after the file's name and the series' (its CSV form quoted).
            const std::string series = s == 1 ? "\"a\"\"b\"" : keys[s];
            const std::string head = tablePath + "," + series + ",";
            ASSERT_TRUE(rows[s + 1].starts_with(head)) << rows[s + 1];
            // The search starts at the length of the path, so a comma inside the path is not taken
            // for the end of the first field. What is kept begins with the comma, which is why the
            // grouped row below is cut at head.size() - 1, at the comma that ends its head.
            const std::string aloneFields = aloneRows[1].substr(aloneRows[1].find(',', single.back().size()));
            // The comment before the header is no row; the one above the first series' rows
            // is none either, so the skipped counts agree.
            EXPECT_EQ(rows[s + 1].substr(head.size() - 1), aloneFields) << rows[s + 1];
        }
    }
}

// Without a header the fields are known by number alone. The key is field 1, outside the fields 2
// and 3 that are read as time and value, and the numbers count from the whole row.
TEST_F(BatchGroupedTable, TheGroupFieldByNumberWithoutAHeader) {
    const std::string table = Write("plain.txt", "s1 1 10\ns2 1 5\ns1 2 11\ns1 3 9\ns2 2 6\n");
    const TRunResult run = Run(
        {"--summary", "--format", "csv", "--stage", "import", "--fields", "2,3", "--group-by", "1", table});
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    const std::vector<std::string> rows = Lines(run.Out);
    ASSERT_EQ(rows.size(), 3u) << run.Out;
    // After the key come the points and the skipped rows: s1 has three rows and s2 two, none
    // skipped, though their rows are mixed.
    EXPECT_TRUE(rows[1].starts_with(table + ",s1,3,0,")) << rows[1];
    EXPECT_TRUE(rows[2].starts_with(table + ",s2,2,0,")) << rows[2];
}

// A compressed table and one on standard input cannot be read twice where they lie: they are
// read once into a copy, and give the rows of the same table on disk.
TEST_F(BatchGroupedTable, CompressedAndStreamedTablesGiveTheRowsOfTheFile) {
    std::string table = "# two stars\nid,time,flux\n";
    for (int i = 0; i < 30; ++i) {
        // The key depends on i % 7, not on the series given to Row, which here just shapes the
        // numbers. Cutting at the last comma drops the error and leaves time and flux. Group b
        // gets 3 rows of each 7: 12 up to i = 27, then 28 and 29, so 14.
        table += (i % 7 < 3 ? "b," : "a,") + Row(i % 2, i).substr(0, Row(i % 2, i).rfind(',')) + "\n";
    }
    const std::vector<std::string> options = {"--summary",   "--stage", "import",     "--fields", "time,flux",
                                              "--delimiter", ",",       "--group-by", "id"};
    // Runs the same options on one source and returns its rows without the file's name, since that
    // differs between a path and "-". The tab after the name stays, so a row begins with a tab and
    // then its key.
    const auto rowsOf = [&](const std::string& file, const std::string& input = "") {
        std::vector<std::string> args = options;
        args.push_back(file);
        const TRunResult run = Run(args, Fixtures, input);
        EXPECT_EQ(run.ExitStatus, 0) << run.Err;
        std::vector<std::string> rows = Lines(run.Out);
        for (std::string& row : rows) {
            row.erase(0, row.find('\t')); // the file's name
        }
        return rows;
    };
    const std::vector<std::string> plain = rowsOf(Write("table.csv", table));
    // No --format is given, so the rows are separated by tabs and no header comes first: two
    // groups, two rows. Group b leads because row 0 is its own, though a sorts before it.
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_TRUE(plain[0].starts_with("\tb\t14\t")) << plain[0];
    EXPECT_EQ(rowsOf(Write("table.csv.gz", GzipBytes(table))), plain);
    EXPECT_EQ(rowsOf("-", table), plain);
    // Nothing in the name "-" tells that the stream is packed, so the program has to find it out
    // from the bytes.
    EXPECT_EQ(rowsOf("-", GzipBytes(table)), plain);
}

// Tables past a limit, or with a group field that cannot be used, must give one row with the
// reason instead of rows for some of the groups. The limits are met with sizes next to them, so
// changing a limit in the program means changing these loops and the notes.
TEST_F(BatchGroupedTable, TablesThatCannotBeSplitStopWithTheirReason) {
    std::string many = "id,time,flux\n";
    // The bound is inclusive: 0 to 100,000 makes 100,001 different keys, one more than the limit.
    for (int i = 0; i <= 100'000; ++i) {
        many += std::to_string(i) + ",1,2\n";
    }
    std::string million = "id,time,flux\n";
    // A million keys, each on a single row, pass the limit of groups by far but not that of
    // alternations, so the note must speak of the groups.
    for (int i = 0; i < 1'000'000; ++i) {
        million += std::to_string(i) + ",1,2\n";
    }
    std::string alternating = "id,time,flux\n";
    // Two keys that change at each row: 1,000,001 rows make as many runs, one past the million,
    // while the number of groups stays at two.
    for (int i = 0; i <= 1'000'000; ++i) {
        alternating += (i % 2 != 0 ? "a," : "b,") + std::to_string(i) + ",2\n";
    }
    const std::string plain = "id,time,flux\na,1,2\na,2,3\n";
    struct TCase {
        std::string Name;
        std::string Bytes;
        std::vector<std::string> Options;
        std::string Note;
    };
    const std::vector<TCase> cases = {
        {"lacks.csv",
         plain,
         {"--group-by", "star"},
         "The header names no field \"star\"; it names: \"id\", \"time\", \"flux\""},
        {"zero.csv", plain, {"--group-by", "0"}, "The group field is numbered from 1"},
        {"many.csv",
         many,
         {"--group-by", "id"},
         "The table holds more than 100000 groups; split it into files"},
        {"alternating.csv",
         alternating,
         {"--group-by", "id"},
         "The rows of the table's groups alternate more than 1000000 times; sort it by the group field"},
        {"million.csv",
         million,
         {"--group-by", "id"},
         "The table holds more than 100000 groups; split it into files"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // With --strict a table that stops ends the run with status 1. The reason is still a row
        // on standard output, so the test reads Out and not Err.
        std::vector<std::string> args = {"--strict",  "--stage",     "import", "--fields",
                                         "time,flux", "--delimiter", ","};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(Write(c.Name, c.Bytes));
        const TRunResult run = Run(args);
        EXPECT_EQ(run.ExitStatus, 1);
        const std::vector<std::string> rows = Lines(run.Out);
        ASSERT_EQ(rows.size(), 1u) << run.Out;
        // The row ends with the stop mark 1, the note and the reason. These notes are in English
        // and serve as their own reason, so the text stands twice.
        EXPECT_TRUE(rows[0].ends_with("\t1\t" + c.Note + "\t" + c.Note)) << rows[0];
    }
    // Without --fields a text table is read by fixed columns, which have no field to group by; the
    // run refuses and names the option it needs.
    const TRunResult noFields = Run({"--strict", "--group-by", "1", Write("fixed.txt", plain)});
    EXPECT_EQ(noFields.ExitStatus, 1);
    EXPECT_NE(noFields.Out.find("--group-by reads the fields of --fields"), std::string::npos)
        << noFields.Out;
    // A bad value of the option itself ends with status 2 and a message on standard error, unlike
    // a table that cannot be split, which ends with 1 and a row.
    const TRunResult empty = Run({"--group-by", "", "--fields", "1,2", Write("e.txt", plain)});
    EXPECT_EQ(empty.ExitStatus, 2);
    EXPECT_NE(empty.Err.find("--group-by needs a field's number or name"), std::string::npos) << empty.Err;
}

// A TESS-like table of several objects, their rows in runs (a flagged row and a missing flux
// among them), against each object's rows in a light curve file of its own.
TEST_F(BatchGroupedTable, FitsTableSeriesGiveTheRowsOfTheirOwnFiles) {
    // The numbers are in no sorted order, so rows sorted by key would fail the test. They are
    // doubles because the writer takes the numbers of a column as such, also for the integer
    // column.
    const std::vector<double> ids = {407, 12, 99};
    const std::vector<std::string> names = {"TIC 407", "TIC 12", "TIC 99"};
    std::vector<TLightCurve> own(ids.size());
    TLightCurve all;
    std::vector<double> idColumn;
    std::vector<std::string> nameColumn;
    for (int i = 0; i < 300; ++i) {
        for (std::size_t s = 0; s < ids.size(); ++s) {
            // Runs of 3, 4 and 5 rows. Series 0 and 2 keep 150 of the 300 steps and series 1 keeps
            // 152. Steps 12 and 30, singled out below, fall in kept runs of series 0 and 2 (12 / 3
            // = 4, 30 / 5 = 6).
            if ((i / (static_cast<int>(s) + 3)) % 2 != 0) {
                continue;
            }
            const double t = 1325.3 + 0.02 * i;
            const double flux = 1000 + 10 * std::sin(2 * M_PI * t / (0.7 + 0.3 * static_cast<double>(s)));
            const double quality = s == 0 && i == 12 ? 128 : 0;
            const double value = s == 2 && i == 30 ? std::nan("") : flux;
            // The same values go into the object's own curve and into the common one, so the two
            // files cannot drift apart. The key columns below get one entry for each row of the
            // common curve and must stay as long as it.
            for (TLightCurve* curve : {&own[s], &all}) {
                curve->Time.push_back(t);
                curve->Flux.push_back(value);
                curve->FluxError.push_back(0.5 + 0.01 * (i % 7));
                curve->Quality.push_back(quality);
            }
            idColumn.push_back(ids[s]);
            nameColumn.push_back(names[s]);
        }
    }
    const std::string table = (FScratch / "sector.fits").string();
    // The objects can be told apart by an integer column and by a text column. The text column is
    // 10 characters wide and the names are shorter, so the keys must come out without the fill.
    WriteFits(table, {{"LIGHTCURVE",
                       {{"TIME", "D", all.Time, {}},
                        {"OBJECT_ID", "J", idColumn, {}},
                        {"PDCSAP_FLUX", "E", all.Flux, {}},
                        {"PDCSAP_FLUX_ERR", "E", all.FluxError, {}},
                        {"TICNAME", "10A", {}, nameColumn},
                        {"QUALITY", "J", all.Quality, {}}},
                       all.Time.size()}});
    const std::vector<std::string> common = {"--summary", "--format", "csv", "--method", "lomb-scargle"};
    std::vector<std::string> aloneFields;
    for (std::size_t s = 0; s < ids.size(); ++s) {
        const std::string path = (FScratch / ("own" + std::to_string(s) + ".fits")).string();
        WriteFits(path, TessLayout(own[s]));
        std::vector<std::string> single = common;
        single.push_back(path);
        const TRunResult alone = Run(single);
        ASSERT_EQ(alone.ExitStatus, 0) << alone.Out << alone.Err;
        const std::vector<std::string> rows = Lines(alone.Out);
        ASSERT_EQ(rows.size(), 2u) << alone.Out;
        // Cut behind the path, the rest begins with its comma and can be set after any file's name
        // and key.
        aloneFields.push_back(rows[1].substr(path.size()));
    }
    // The flagged row and the missing flux are left out, as in the files of their own.
    EXPECT_TRUE(aloneFields[0].starts_with(",149,")) << aloneFields[0];
    // Of the 150 rows of series 2 one has no flux, and of the 150 of series 0 one has a quality
    // flag, so both count 149 points.
    EXPECT_TRUE(aloneFields[2].starts_with(",149,")) << aloneFields[2];
    // Grouping by number and by name must give the same rows but for the key. The second column is
    // asked for in lower case, while the table has it in capitals.
    for (const auto& [column, keys] :
         {std::pair{"OBJECT_ID", std::vector<std::string>{"407", "12", "99"}}, std::pair{"ticname", names}}) {
        SCOPED_TRACE(column);
        // One job and three must give the same rows in the same order.
        for (const char* jobs : {"1", "3"}) {
            std::vector<std::string> grouped = common;
            grouped.insert(grouped.end(), {"--group-by", column, "--jobs", jobs, table});
            const TRunResult byGroup = Run(grouped);
            EXPECT_EQ(byGroup.ExitStatus, 0) << byGroup.Err;
            const std::vector<std::string> rows = Lines(byGroup.Out);
            ASSERT_EQ(rows.size(), 1 + keys.size()) << byGroup.Out;
            EXPECT_TRUE(rows[0].starts_with("file,series,points,")) << rows[0];
            for (std::size_t s = 0; s < keys.size(); ++s) {
                EXPECT_EQ(rows[s + 1], table + "," + keys[s] + aloneFields[s]);
            }
        }
    }
}

// What keeps a FITS table from being grouped: each gives one row with its note.
TEST_F(BatchGroupedTable, FitsTablesThatCannotBeGrouped) {
    const std::string fits = (FScratch / "lc.fits").string();
    // Two points are enough, since these runs stop at the group field. The curve's layout has 12
    // columns, and column 13 below is the first past its end.
    WriteFits(fits, TessLayout({{1, 2}, {3, 4}, {0.5, 0.5}, {0, 0}}));
    const std::string compressed = Write("lc.fits.gz", GzipBytes(ReadFile(fits)));
    const std::string prefix = "Cannot read the FITS table of \"" + fits + "\": ";
    struct TCase {
        std::string GroupBy;
        std::string File;
        std::string Note;
    };
    const std::vector<TCase> cases = {
        {"OBJECT_ID", fits,
         prefix + "The header names no field \"OBJECT_ID\"; it names: \"TIME\", \"TIMECORR\""},
        {"13", fits, prefix + "the table has 12 columns, not 13"},
        {"0", fits, prefix + "The group field is numbered from 1"},
        {"TIME", fits, prefix + "column \"TIME\" holds neither integers nor text, which groups are named by"},
        {"QUALITY", compressed,
         "--group-by reads a FITS table where it lies on disk: inflate a compressed one, save a streamed "
         "one"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.GroupBy);
        const TRunResult run = Run({"--strict", "--stage", "import", "--group-by", c.GroupBy, c.File});
        EXPECT_EQ(run.ExitStatus, 1);
        const std::vector<std::string> rows = Lines(run.Out);
        ASSERT_EQ(rows.size(), 1u) << run.Out;
        // A search instead of a comparison of the row's end: the note on a missing name goes on to
        // list further columns, and the case gives just the first two.
        EXPECT_NE(rows[0].find("\t1\t" + c.Note), std::string::npos) << rows[0];
    }
}

} // namespace

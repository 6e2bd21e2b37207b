// --format sqlite: a summary's rows in a database of typed columns, readable while the survey
// writes it.

#include "BatchProcess.h"
#include "CatalogueRows.h"

#include <chrono>
#include <thread>

namespace {

using namespace zeltrovan::testing;

class Catalogue : public BatchRun {};

// Four files cover the cases: two with data, an empty one and one that does not exist. The survey
// runs twice, into the database and as plain text on standard output, and the plain rows are the
// expected values.
TEST_F(Catalogue, EachRowIsTheSummaryRowInTypedColumnsWithItsFilesStamp) {
    const std::string db = (FScratch / "survey.db").string();
    const std::vector<std::string> files = {"three_points.txt", "nine_intervals_square_wave.txt", "empty.txt",
                                            "missing.txt"};
    std::vector<std::string> args = {"--format", "sqlite", "--output", db};
    args.insert(args.end(), files.begin(), files.end());
    const TRunResult catalogued = Run(args);
    EXPECT_EQ(catalogued.ExitStatus, 3) << catalogued.Err; // missing.txt cannot be opened
    EXPECT_EQ(catalogued.Out, "");
    const TRunResult plain = Run(files);
    const std::vector<std::string> tsv = Lines(plain.Out);
    const std::vector<std::string> rows = Lines(CatalogueRows(db));
    // This must stop the test on a mismatch, as the loop below indexes files by the row number.
    ASSERT_EQ(rows.size(), files.size()) << CatalogueRows(db);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        SCOPED_TRACE(files[row]);
        // The note is the one field whose text TSV escapes; all before it are compared.
        const std::vector<std::string> expected = Fields(tsv[row], '\t');
        // CatalogueRows joins the values with '|', so the count of 13 holds only while no value
        // contains that character.
        const std::vector<std::string> got = Fields(rows[row], '|');
        ASSERT_EQ(got.size(), 13u);
        const char* types[] = {"text", "integer", "text", "integer", "real", "real", "real", "integer"};
        for (std::size_t column = 0; column < 8; ++column) {
            const std::string& field = expected[column];
            // The cut is at the first colon, the one after the type, so a value with colons of its
            // own stays whole.
            const std::string value = got[column].substr(got[column].find(':') + 1);
            // A field left empty in the TSV row is NULL in the database, not an empty text, which
            // would read "text:".
            if (field.empty()) {
                EXPECT_EQ(got[column], "null:") << column;
            } else if (std::string(types[column]) == "real") {
                // Reals are compared as numbers because their spelling may differ: with 17 digits
                // 0.1 reads 0.10000000000000001, yet both parse to the same double.
                EXPECT_EQ(std::stod(value), std::stod(field)) << column;
                EXPECT_EQ(got[column].substr(0, 5), "real:") << column;
            } else {
                EXPECT_EQ(got[column], std::string(types[column]) + ":" + field) << column;
            }
        }
        // A file that cannot be opened has neither a size nor a stamp, so both columns are NULL.
        if (files[row] == "missing.txt") {
            EXPECT_EQ(got[10] + got[11], "null:null:");
        } else {
            const std::filesystem::path path = Fixtures / files[row];
            EXPECT_EQ(got[10], "integer:" + std::to_string(std::filesystem::file_size(path)));
            // Only the type of the stamp is compared, not its value.
            EXPECT_EQ(got[11].substr(0, 8), "integer:");
        }
        // The options column leaves out --output and the file names, so it does not depend on the
        // scratch folder.
        EXPECT_EQ(got[12], "text:--format sqlite");
    }
    // The file is a database in WAL mode, which others may read while it is written.
    sqlite3* database = nullptr;
    // WAL mode is stored in the database file itself, so a new connection opened after the survey
    // has ended still reports it.
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &database, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(database, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0))), "wal");
    // The statement goes before its connection: sqlite3_close refuses with SQLITE_BUSY while a
    // statement is left.
    sqlite3_finalize(mode);
    sqlite3_close(database);
}

TEST_F(Catalogue, AReaderSeesTheCommittedRowsWhileTheSurveyRuns) {
    std::ofstream list(FScratch / "list");
    for (int file = 0; file < 15; ++file) {
        list << (Fixtures / "nine_intervals_square_wave.txt").string() << '\n';
    }
    // Closing flushes the list to disk before the child process opens it.
    list.close();
    const std::string db = (FScratch / "survey.db").string();
    // One file at a time, each long enough that the batches of a second are committed apart.
    const pid_t child = Start({"--format", "sqlite", "--output", db, "--jobs", "1", "--scan",
                               "0.5:50:1000000", "--files-from", (FScratch / "list").string()},
                              TProcessSetup());
    // The test must stop here on 0, since waitpid with a pid of 0 would wait for any child of the
    // process group.
    ASSERT_NE(child, 0);
    // Some reading while the survey runs finds a part of the rows: a batch committed before
    // the last.
    bool sawPart = false;
    int status = 0;
    // WNOHANG makes waitpid return 0 at once while the child runs; when it has ended the call
    // returns its pid and fills status, which ends the loop.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        const std::size_t seen = Lines(CatalogueRows(db)).size();
        sawPart = sawPart || (seen > 0 && seen < 15);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // This is the raw wait status: 0 means a normal exit with code 0, and a signal or another code
    // makes it nonzero.
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(sawPart) << "no batch was seen before the last";
    EXPECT_EQ(Lines(CatalogueRows(db)).size(), 15u);
}

TEST_F(Catalogue, NeedsASummaryWrittenToAFile) {
    const std::string problem =
        "zeltrovan-batch: --format sqlite needs a summary written to a database: give "
        "--output FILE and more than one file or --summary\n";
    // Each command line lacks one thing: the first has no --output, the second sends the summary
    // to standard output with "-", the third names one file without --summary.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--format", "sqlite", "three_points.txt", "empty.txt"},
          std::vector<std::string>{"--format", "sqlite", "--output", "-", "--summary", "three_points.txt"},
          std::vector<std::string>{"--format", "sqlite", "--output", (FScratch / "r.db").string(),
                                   "three_points.txt"}}) {
        const TRunResult result = Run(args);
        EXPECT_EQ(result.ExitStatus, 2);
        // Only the beginning is compared, so more text may follow the problem line.
        EXPECT_EQ(result.Err.substr(0, problem.size()), problem);
    }
}

} // namespace

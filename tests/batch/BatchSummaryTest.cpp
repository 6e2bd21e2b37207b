// Runs of many files: the rows against what single runs of the same files say, the output
// formats read back, the file lists and slices, the result file, the wide scan.

#include "BatchProcess.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

using namespace zeltrovan::testing;

// The summary's columns, by position.
enum TColumn {
    File,
    Points,
    Reading,
    Removed,
    DerivMean,
    BestPeriod,
    BestAmplitude,
    Status,
    Note,
    Reason,
    // Stays last, because its value, 10, is the number of fields a row must have. A new column
    // goes in above it, at the position where the program prints it.
    Columns
};

// The mix must keep at least one file that cannot be read, since the first test expects 3 as the
// most serious status over this list. The order matters only in that rows are matched to files by
// index.
const char* const SummaryFixtures[] = {"three_points.txt",
                                       "decreasing_time.txt",
                                       "empty_line_before_end.txt",
                                       "no_such_file.txt",
                                       "empty.txt",
                                       "nine_intervals_square_wave.txt",
                                       "one_jump_among_twenty_flat_steps.txt"};

// The run's status: a failure over a stop over a partial reading over a completed stage.
int MoreSerious(int a, int b) {
    // The position in "0413" is the rank: 0 ranks 0, 4 ranks 1, 1 ranks 2 and 3 ranks 3.
    // MoreSerious(4, 1) therefore compares 1 with 2 and returns 1, although 4 is the larger
    // number. A status outside the list gives npos and so outranks the listed ones.
    const auto rank = [](int status) { return std::string_view("0413").find(char('0' + status)); };
    return rank(a) >= rank(b) ? a : b;
}

class BatchSummary : public BatchRun {
  protected:
    std::vector<std::string> SummaryFiles() const {
        std::vector<std::string> files;
        for (const char* name : SummaryFixtures) {
            files.push_back(Fixture(name));
        }
        return files;
    }
};

// Runs the summary once, then each file alone in two ways, and derives every expected field from
// those single runs instead of from stored values. A change that alters both modes alike therefore
// passes here; only a disagreement between them fails.
TEST_F(BatchSummary, EachRowSaysWhatTheSingleRunOfItsFileSays) {
    std::vector<std::string> args = {"--period", "4", "--jobs", "3"};
    const std::vector<std::string> files = SummaryFiles();
    args.insert(args.end(), files.begin(), files.end());
    const TRunResult summary = Run(args);
    EXPECT_EQ(summary.Err, "");
    const std::vector<std::string> rows = Lines(summary.Out);
    // Must stop the test on a mismatch, because the loop below indexes the rows by file number.
    ASSERT_EQ(rows.size(), files.size()) << summary.Out;

    int mostSerious = 0;
    for (std::size_t f = 0; f < files.size(); ++f) {
        const std::vector<std::string> row = Fields(rows[f], '\t');
        // The enumerators index this row directly, so a short row has to end the test before the
        // first access.
        ASSERT_EQ(row.size(), std::size_t{Columns}) << rows[f];
        EXPECT_EQ(row[File], files[f]);
        // The spectrum run supplies the status, the bars and the count of removed points. The
        // import run stops at the reading stage, so its output has one line per point and its
        // status tells how the reading itself ended.
        const TRunResult spectrum = Run({"--period", "4", files[f]});
        const TRunResult import = Run({"--stage", "import", files[f]});
        EXPECT_EQ(row[Status], std::to_string(spectrum.ExitStatus)) << files[f];
        mostSerious = MoreSerious(mostSerious, spectrum.ExitStatus);
        if (import.ExitStatus != 3) {
            EXPECT_EQ(row[Points], std::to_string(Lines(import.Out).size())) << files[f];
            // Import status 4 covers two readings, told apart only by the message: one that
            // mentions "времени" (time) is M4, any other is M5. The remaining statuses expect
            // "none", so a file that stops in a later stage still counts as read in full.
            EXPECT_EQ(row[Reading], import.ExitStatus == 4
                                        ? (import.Err.find("времени") != std::string::npos ? "M4" : "M5")
                                        : "none")
                << files[f];
        } else {
            EXPECT_EQ(row[Reading], "") << files[f];
            // The single run ends its message with a line feed that the row's note does not carry,
            // so the last character is cut off before comparing.
            EXPECT_EQ(row[Note], spectrum.Err.substr(0, spectrum.Err.size() - 1)) << files[f];
        }
        // A partial reading (4) still gives a spectrum from the points read before the stop, so it
        // is checked for a best bar just like a completed run.
        if (spectrum.ExitStatus == 0 || spectrum.ExitStatus == 4) {
            // The best bar is the single run's bar of the largest amplitude, digit for digit.
            std::string bestPeriod;
            std::string bestAmplitude;
            // Starting below every number makes the first bar win even at amplitude 0. The strict
            // comparison in the loop keeps the earliest of equal bars, so the summary must settle
            // ties the same way.
            double best = -INFINITY;
            for (const std::string& line : Lines(spectrum.Out)) {
                const std::vector<std::string> bar = Fields(line, '\t');
                if (std::stod(bar[1]) > best) {
                    best = std::stod(bar[1]);
                    bestPeriod = bar[0];
                    bestAmplitude = bar[1];
                }
            }
            EXPECT_EQ(row[BestPeriod], bestPeriod) << files[f];
            EXPECT_EQ(row[BestAmplitude], bestAmplitude) << files[f];
            // Takes the text from the last occurrence to the end, so earlier messages on standard
            // error do not matter but nothing may follow the count. If the phrase is absent,
            // substr throws and the test fails.
            const std::string removed = spectrum.Err.substr(spectrum.Err.rfind("Убрано точек: "));
            EXPECT_EQ("Убрано точек: " + row[Removed] + "\n", removed) << files[f];
            EXPECT_FALSE(row[DerivMean].empty());
        } else {
            EXPECT_EQ(row[BestPeriod], "") << files[f];
            EXPECT_FALSE(row[Note].empty()) << files[f];
        }
    }
    EXPECT_EQ(mostSerious, 3); // the missing file's failure above the M4 and M5 rows
    EXPECT_EQ(summary.ExitStatus, mostSerious);

    // The ordering and the results do not depend on how many files run at once.
    std::vector<std::string> oneJob = {"--period", "4", "--jobs", "1"};
    oneJob.insert(oneJob.end(), files.begin(), files.end());
    EXPECT_EQ(Run(oneJob).Out, summary.Out);
}

// Runs each list three ways: with --strict, with no option, and with both options. Only the exit
// status may differ between them, never the rows.
TEST_F(BatchSummary, ExitStatusIsTheMostSeriousUnderStrictAndZeroUnlessAFileFailedElse) {
    struct TCase {
        std::vector<std::string> Files;
        int Strict;    // --strict: the most serious of the files'
        int KeepGoing; // the default (--keep-going): stops and partial readings are rows
    };
    // The unreadable file stands first, in the middle and last in different cases, so neither the
    // first nor the last status can pass for the most serious. For decreasing_time.txt (4) with
    // empty.txt (1), strict gives 1 by rank, while the default gives 0 because neither is a
    // failure to read.
    const TCase cases[] = {
        {{"three_points.txt", "nine_intervals_square_wave.txt"}, 0, 0},
        {{"three_points.txt", "decreasing_time.txt"}, 4, 0},
        {{"empty.txt", "three_points.txt"}, 1, 0},
        {{"no_such_file.txt", "decreasing_time.txt", "three_points.txt"}, 3, 3},
        {{"decreasing_time.txt", "empty_line_before_end.txt", "no_such_file.txt"}, 3, 3},
        {{"three_points.txt", "no_such_file.txt"}, 3, 3},
        {{"decreasing_time.txt", "empty.txt"}, 1, 0},
        {{"empty.txt", "no_such_file.txt", "decreasing_time.txt"}, 3, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Files.front() + " " + c.Files.back());
        std::vector<std::string> strict = {"--strict"};
        strict.insert(strict.end(), c.Files.begin(), c.Files.end());
        // With both options given, the later --keep-going must win, so the expected status is the
        // default one.
        std::vector<std::string> keepGoing = {"--strict", "--keep-going"};
        keepGoing.insert(keepGoing.end(), c.Files.begin(), c.Files.end());
        const TRunResult ranked = Run(strict);
        EXPECT_EQ(ranked.ExitStatus, c.Strict);
        EXPECT_EQ(Run(c.Files).ExitStatus, c.KeepGoing);
        const TRunResult kept = Run(keepGoing);
        EXPECT_EQ(kept.ExitStatus, c.KeepGoing);
        // The rows, each with its file's own status, are the same either way.
        EXPECT_EQ(Lines(ranked.Out).size(), c.Files.size());
        EXPECT_EQ(kept.Out, ranked.Out);
    }
    // A single file is a summary when asked.
    const TRunResult one = Run({"--summary", "three_points.txt"});
    EXPECT_EQ(one.ExitStatus, 0);
    EXPECT_EQ(Fields(Lines(one.Out).at(0), '\t').at(File), "three_points.txt");
}

TEST_F(BatchSummary, CsvHasAHeaderAndQuotesTextsThatNeedIt) {
    const TRunResult csv = Run({"--format", "csv", "three_points.txt", "decreasing_time.txt"});
    const std::string header =
        "file,points,reading,removed,deriv_mean,best_period,best_amplitude,status,note,reason";
    // The extra character takes in the line feed, so a column added after "reason" fails here too.
    ASSERT_EQ(csv.Out.substr(0, header.size() + 1), header + "\n");
    const TRunResult tsv = Run({"three_points.txt", "decreasing_time.txt"});
    // The good row is the TSV row with commas; the M4 row's two-line note is quoted whole.
    const std::vector<std::string> tsvRows = Lines(tsv.Out);
    std::string firstRow = tsvRows.at(0);
    // Swapping tabs for commas gives the CSV row only because no field of this good row needs
    // quotes.
    std::replace(firstRow.begin(), firstRow.end(), '\t', ',');
    EXPECT_EQ(Lines(csv.Out).at(1), firstRow);
    // Searches the raw output, because the quoted note contains a line feed and splitting into
    // lines would cut the record in two.
    EXPECT_NE(
        csv.Out.find(
            ",4,\"Значение времени       1.5 меньше предыдующего.\nИзвините, такое не обрабатываем.\","),
        std::string::npos)
        << csv.Out;

    const TRunResult points = Run({"--format=csv", "--stage", "import", "three_points.txt"});
    EXPECT_EQ(points.Out, "time,value\n0,0\n1,2\n3,3\n");
    // The header depends on the stage: points get "time,value", a spectrum gets this one. Its 16
    // characters and the line feed make the 17 compared.
    EXPECT_EQ(Run({"--format=csv", "--period=4", "nine_intervals_square_wave.txt"}).Out.substr(0, 17),
              "period,amplitude\n");
}

TEST_F(BatchSummary, FileListsFromAFileAndFromStandardInputAndTheirSlices) {
    // The carriage return after the first name and the blank line must both disappear, or the
    // output could not equal that of the same four names given as arguments.
    const std::string list = "three_points.txt\r\n\ndecreasing_time.txt\nno_such_file.txt\nempty.txt\n";
    std::ofstream(FScratch / "list.txt", std::ios::binary) << list;
    const std::string listPath = (FScratch / "list.txt").string();
    const TRunResult named =
        Run({"three_points.txt", "decreasing_time.txt", "no_such_file.txt", "empty.txt"});
    const TRunResult fromFile = Run({"--files-from", listPath});
    const TRunResult fromInput = Run({"--files-from", "-"}, Fixtures, list);
    // find -print0's form: every name ended by a NUL, a name with a line feed among them.
    const std::string nulList("three_points.txt\0decreasing_time.txt\0no_such_file.txt\0empty.txt\0", 64);
    // The list is built with an explicit length, since a plain literal would end at its first NUL:
    // 17 + 20 + 17 + 10 = 64 bytes, each name counted with its NUL. Changing a name means changing
    // the number.
    const TRunResult nulSeparated = Run({"-0", "--files-from", "-"}, Fixtures, nulList);
    EXPECT_EQ(fromFile.Out, named.Out);
    EXPECT_EQ(fromInput.Out, named.Out);
    EXPECT_EQ(nulSeparated.Out, named.Out);
    // The length 31 is 13 + 1 for the first name and 16 + 1 for the second, whose NUL is the
    // literal's own terminator.
    const TRunResult lineFeed =
        Run({"--null", "--files-from", "-"}, Fixtures, std::string("two\nlines.txt\0three_points.txt", 31));
    // The line feed inside the name is printed as a backslash and an n, which keeps the row on one
    // line. That makes 14 characters for the name plus the tab.
    EXPECT_EQ(Lines(lineFeed.Out).at(0).substr(0, 15), "two\\nlines.txt\t");
    EXPECT_EQ(Lines(lineFeed.Out).size(), 2u);
    EXPECT_EQ(fromFile.ExitStatus, named.ExitStatus);

    // Every third file from the K-th: the slices together are the whole list, each row once.
    const std::vector<std::string> all = Lines(named.Out);
    std::vector<std::string> joined;
    for (std::size_t k = 0; k < 3; ++k) {
        const TRunResult slice = Run({"--files-from", listPath, "--slice", std::to_string(k) + "/3"});
        const std::vector<std::string> rows = Lines(slice.Out);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // With four names, slice 0/3 holds rows 0 and 3, slice 1/3 row 1 and slice 2/3 row 2.
            // A slice with too many rows makes at() throw.
            EXPECT_EQ(rows[r], all.at(k + 3 * r));
        }
        joined.insert(joined.end(), rows.begin(), rows.end());
    }
    // The slices join in the order 0, 3, 1, 2, so both sides are sorted first. Equality then rules
    // out a lost row as well as a repeated one.
    std::vector<std::string> sortedAll = all;
    std::sort(sortedAll.begin(), sortedAll.end());
    std::sort(joined.begin(), joined.end());
    EXPECT_EQ(joined, sortedAll);

    const TRunResult missingList = Run({"--files-from", "no_such_list.txt"});
    // An unusable list is an error of the call, status 2, unlike a missing data file, which is
    // status 3 and a row.
    EXPECT_EQ(missingList.ExitStatus, 2);
    EXPECT_EQ(missingList.Err,
              "zeltrovan-batch: cannot read the file list 'no_such_list.txt': No such file or directory\n");
    const TRunResult emptyList = Run({"--files-from", "-"}, Fixtures, "\n\n");
    EXPECT_EQ(emptyList.ExitStatus, 2);
    EXPECT_EQ(emptyList.Err, "zeltrovan-batch: the file list names no data file\n");
}

TEST_F(BatchSummary, AListThatCannotBeReadOrHoldsNoPathSaysSoBeforeAnyFileIsRead) {
    const std::string longName(5000, 'n');
    std::ofstream(FScratch / "long.txt") << "three_points.txt\n" << longName << "\n";
    const std::string scratch = FScratch.string();
    struct TCase {
        std::vector<std::string> Args;
        TProcessSetup Setup;
        std::string Err; // after the program's name
    };
    const TCase cases[] = {
        {{"--files-from", "/dev/zero"},
         {},
         "line 1 of the file list '/dev/zero' holds a NUL byte: "
         "a list of NUL-separated names needs --null"},
        {{"--files-from", "-"},
         {Fixtures, std::string("three_points.txt\nempty\0.txt\n", 28)},
         "line 2 of the file list '-' holds a NUL byte: a list of NUL-separated names needs --null"},
        {{"--files-from", scratch + "/long.txt"},
         {},
         "name 2 of the file list '" + scratch +
             "/long.txt' is longer than 4095 bytes, the longest path there can be"},
        {{"--files-from", "-"},
         {Fixtures, "", std::nullopt, true},
         "cannot read the file list '-': standard input is closed"},
        {{"--files-from", scratch}, {}, "cannot read the file list '" + scratch + "': Is a directory"},
    };
    for (const TCase& c : cases) {
        const TRunResult result = Run(c.Args, c.Setup);
        EXPECT_EQ(result.ExitStatus, 2) << c.Err;
        EXPECT_EQ(result.Err, "zeltrovan-batch: " + c.Err + "\n");
        // Two of these lists begin with a readable file, so empty output shows that the whole list
        // is checked before the first row is written.
        EXPECT_EQ(result.Out, "");
    }
    // The longest a path may be is a name of the list; one byte more is not.
    const TRunResult longest = Run({"--files-from", "-"}, Fixtures, std::string(4095, 'n') + "\r\n");
    // Status 3 with one row means the list was accepted and the name then failed as a data file.
    // The carriage return is not counted in the length, or these 4096 bytes would be refused like
    // the name below.
    EXPECT_EQ(longest.ExitStatus, 3);
    EXPECT_EQ(Lines(longest.Out).size(), 1u);
    EXPECT_EQ(Run({"--files-from", "-"}, Fixtures, std::string(4096, 'n') + "\n").ExitStatus, 2);
}

TEST_F(BatchSummary, OutputFileAppearsWholeOrNotAtAll) {
    const std::filesystem::path target = FScratch / "result.tsv";
    const TRunResult written = Run({"--stage", "import", "--output", target.string(), "three_points.txt"});
    EXPECT_EQ(written.ExitStatus, 0);
    EXPECT_EQ(written.Out, "");
    EXPECT_EQ(ReadFile(target), "0\t0\n1\t2\n3\t3\n");

    // A failed run keeps the earlier result and leaves no temporary file behind.
    const TRunResult failed = Run({"--output", target.string(), "no_such_file.txt"});
    EXPECT_EQ(failed.ExitStatus, 3);
    EXPECT_EQ(ReadFile(target), "0\t0\n1\t2\n3\t3\n");
    // A summary with a failed row is still a complete result: the status is 3, yet the file is
    // replaced by both rows. The lone failed file above left it untouched.
    const TRunResult rows = Run({"--output", target.string(), "three_points.txt", "no_such_file.txt"});
    EXPECT_EQ(rows.ExitStatus, 3);
    EXPECT_EQ(Lines(ReadFile(target)).size(), 2u);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(FScratch)) {
        ++entries;
    }
    // A temporary file left by any of the three runs would raise this count to 5.
    EXPECT_EQ(entries, 4u) << "stdin, stdout, stderr and the result only";

    const TRunResult noFolder = Run({"--output", (FScratch / "no" / "r.tsv").string(), "three_points.txt"});
    EXPECT_EQ(noFolder.ExitStatus, 3);
    EXPECT_NE(noFolder.Err.find("cannot write the output file"), std::string::npos);
}

TEST_F(BatchSummary, WideScanWritesItsPeriodsInOrderFromFirstToLast) {
    const TRunResult scan = Run({"--scan", "2:8:25", "nine_intervals_square_wave.txt"});
    EXPECT_EQ(scan.ExitStatus, 0) << scan.Err;
    const std::vector<std::string> bars = Lines(scan.Out);
    ASSERT_EQ(bars.size(), 25u);
    EXPECT_EQ(Fields(bars.front(), '\t').at(0), "2");
    EXPECT_EQ(Fields(bars.back(), '\t').at(0), "8");
    // Infinity lets the first bar pass the order check, and the isfinite test below then skips its
    // spacing, which has no predecessor.
    double previousFrequency = INFINITY;
    for (const std::string& bar : bars) {
        const double frequency = 1 / std::stod(Fields(bar, '\t').at(0));
        EXPECT_LT(frequency, previousFrequency);
        // Evenly spaced in frequency: (1/2 - 1/8) / 24 apart.
        if (std::isfinite(previousFrequency)) {
            // The step is 0.375 / 24 = 0.015625, so the second period is 1 / 0.484375, about
            // 2.0645, and not the 2.25 that even steps in period would give. The tolerance allows
            // for rounding in the printed periods.
            EXPECT_NEAR(previousFrequency - frequency, (0.5 - 0.125) / 24, 1e-12);
        }
        previousFrequency = frequency;
    }

    // The same periods from a file give the same bars; the central period's bars stay as they are.
    std::ostringstream periods;
    for (const std::string& bar : bars) {
        periods << Fields(bar, '\t').at(0) << "\n";
    }
    std::ofstream(FScratch / "periods.txt") << periods.str();
    const TRunResult listed =
        Run({"--scan-periods", (FScratch / "periods.txt").string(), "nine_intervals_square_wave.txt"});
    EXPECT_EQ(listed.ExitStatus, 0) << listed.Err;
    const std::vector<std::string> listedBars = Lines(listed.Out);
    ASSERT_EQ(listedBars.size(), bars.size());
    for (std::size_t k = 0; k < bars.size(); ++k) {
        // Amplitudes are compared within a tolerance, because these periods went through printed
        // text and may differ from the scan's own in the last digits.
        EXPECT_NEAR(std::stod(Fields(listedBars[k], '\t').at(1)), std::stod(Fields(bars[k], '\t').at(1)),
                    1e-12);
    }

    std::ofstream(FScratch / "huge.txt") << "1\n1e300\n";
    const TRunResult huge = Run({"--scan-periods", (FScratch / "huge.txt").string(), "three_points.txt"});
    EXPECT_EQ(huge.ExitStatus, 2);
    EXPECT_EQ(huge.Err, "zeltrovan-batch: line 2 of the periods file '" + (FScratch / "huge.txt").string() +
                            "' is not a period from 1e-150 to 1e150\n");

    std::ofstream(FScratch / "bad.txt") << "1\n\n0\n";
    const TRunResult bad = Run({"--scan-periods", (FScratch / "bad.txt").string(), "three_points.txt"});
    EXPECT_EQ(bad.ExitStatus, 2);
    EXPECT_EQ(bad.Err, "zeltrovan-batch: line 3 of the periods file '" + (FScratch / "bad.txt").string() +
                           "' is not a positive period with '.' as decimal point\n");
}

// A periods file is looked at line by line as it is read, in memory of a line at most: an
// endless line, endless noise or a million blank lines before a wrong one are refused under an
// address-space limit that would not hold them.
TEST_F(BatchSummary, APeriodsFileOfNoEndIsRefusedAtItsFirstWrongLine) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    if (!std::filesystem::exists("/usr/bin/prlimit")) {
        GTEST_SKIP() << "/usr/bin/prlimit (util-linux) is missing: not checked";
    }
    {
        // The inner block closes the stream, which writes out its buffer before the program opens
        // the file.
        std::ofstream blanks(FScratch / "blanks.txt");
        blanks << std::string(1000000, '\n') << "x\n";
    }
    const std::string blanks = (FScratch / "blanks.txt").string();
    const struct {
        std::string File;
        std::string Err; // after the file's name
    } cases[] = {
        {"/dev/zero",
         "line 1 of the periods file '/dev/zero' is longer than 4096 bytes: it cannot be a period"},
        {blanks, "line 1000001 of the periods file '" + blanks +
                     "' is not a positive period with '.' as decimal point"},
    };
    // The last argument is a command put in front of the program: prlimit caps the address space
    // at 400 << 20 = 419430400 bytes, and "--" ends its own options.
    const TProcessSetup limited(Fixtures, "", std::nullopt, false,
                                {"/usr/bin/prlimit", "--as=" + std::to_string(400 << 20), "--"});
    for (const auto& c : cases) {
        const TRunResult result = Run({"--scan-periods", c.File, "three_points.txt"}, limited);
        EXPECT_EQ(result.ExitStatus, 2) << c.File;
        EXPECT_EQ(result.Err, "zeltrovan-batch: " + c.Err + "\n");
    }
    const TRunResult noise = Run({"--scan-periods", "/dev/urandom", "three_points.txt"}, limited);
    EXPECT_EQ(noise.ExitStatus, 2);
    // Random bytes may break any of the line rules at an unpredictable line, so only the start of
    // the message is fixed. Searching backwards from position 0 can match only at the very
    // beginning.
    EXPECT_EQ(noise.Err.rfind("zeltrovan-batch: line ", 0), 0u) << noise.Err;
}

// Under an open-file limit of 8, fewer files go at once: every one of 100 is read, the same
// ones every run.
TEST_F(BatchSummary, AnOpenFileLimitMakesFewerFilesGoAtOnceNotFailures) {
    if (!std::filesystem::exists("/usr/bin/prlimit")) {
        GTEST_SKIP() << "/usr/bin/prlimit (util-linux) is missing: not checked";
    }
    // The names are written without a folder, so the runs below must have the scratch folder as
    // their working directory.
    std::ofstream list(FScratch / "list");
    for (int file = 0; file < 100; ++file) {
        const std::string name = "f" + std::to_string(file) + ".txt";
        std::filesystem::copy_file(Fixture("three_points.txt"), FScratch / name);
        list << name << '\n';
    }
    // Closing flushes the list; without it the runs could read a shortened one.
    list.close();
    // The run without a limit is the reference for the limited ones, so the test ends here if it
    // fails.
    const TRunResult whole = Run({"--strict", "--files-from", "list"}, FScratch);
    ASSERT_EQ(whole.ExitStatus, 0) << whole.Err;
    const TProcessSetup limited(FScratch, "", std::nullopt, false, {"/usr/bin/prlimit", "--nofile=8", "--"});
    // Repeated because the timing of files running side by side can change from run to run, while
    // the output must not.
    for (int run = 0; run < 3; ++run) {
        const TRunResult result = Run({"--strict", "--files-from", "list"}, limited);
        EXPECT_EQ(result.ExitStatus, 0) << result.Err;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both texts of 100 rows.
        EXPECT_TRUE(result.Out == whole.Out);
    }
}

} // namespace

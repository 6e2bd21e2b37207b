// What zeltrovan-batch reads besides a regular file (standard input, a FIFO, gzip files in
// fixed and delimited columns), how it tells a file of LF line ends, and the numbers it
// writes: shortest by default, 17 digits when asked, both reading back to the same doubles.

#include "BatchProcess.h"
#include "support/GzipBytes.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace zeltrovan::testing;

// Rows in the default columns (time 1-9, value 11-18), past a block of the reading.
std::string Rows(const char* lineEnd) {
    // A row is 9 + 1 + 8 characters and its line end, so 5000 rows make 100,000 bytes with CR LF
    // and 95,000 with LF. The blanks between the numbers let the same text be read as delimited
    // fields too.
    std::string bytes;
    for (int i = 0; i < 5000; ++i) {
        char row[40];
        std::snprintf(row, sizeof row, "%9.3f %8.4f%s", 0.01 * i, 0.25 * (i % 9), lineEnd);
        bytes += row;
    }
    return bytes;
}

// The whole message as standard error shows it. Its first 17 characters are the program's name,
// colon and space; a summary's note goes without them and without the final line feed, so the
// tests below cut the text by these counts.
const std::string LineFeedHint =
    "zeltrovan-batch: the first line holds a line feed: lines that end in a line "
    "feed alone are read with --line-ends any\n";

// Unlike a path returned to the caller, the bare names written here are given to the program with
// the scratch directory as its working directory, so messages and rows show short names that can
// be compared whole.
class BatchInputKinds : public BatchRun {
  protected:
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(FScratch / name, std::ios::binary) << bytes;
    }
};

// Each source must give the output of a plain CR LF file. Points written without --summary carry
// no file name, so one reference serves for all the sources.
TEST_F(BatchInputKinds, StandardInputFifosAndGzipFilesGiveThePlainFilesPoints) {
    const std::string crlf = Rows("\r\n");
    const std::string lf = Rows("\n");
    Write("plain.txt", crlf);
    Write("plain-lf.txt", lf);
    Write("data.txt.gz", GzipBytes(crlf));
    Write("fields.txt.gz", GzipBytes(lf));
    const TRunResult reference = Run({"--stage", "import", "plain.txt"}, FScratch);
    ASSERT_EQ(reference.ExitStatus, 0) << reference.Err;
    // A row for each of the 5000 points. Without this check an empty reference would match an
    // equally empty result in the cases below.
    ASSERT_EQ(std::count(reference.Out.begin(), reference.Out.end(), '\n'), 5000);

    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string Input;
        // Bytes a writer sends through the FIFO named "fifo", when not empty.
        std::string ThroughFifo;
    } cases[] = {
        {"standard input", {"-"}, crlf, ""},
        {"gzip standard input", {"-"}, GzipBytes(crlf), ""},
        {"FIFO", {"fifo"}, "", crlf},
        {"gzip FIFO", {"fifo"}, "", GzipBytes(crlf)},
        {"gzip, fixed columns", {"data.txt.gz"}, "", ""},
        {"gzip, delimited fields", {"--fields", "1,2", "fields.txt.gz"}, "", ""},
        {"LF line ends with --line-ends any", {"--line-ends", "any", "plain-lf.txt"}, "", ""},
        {"CR LF line ends with --line-ends any", {"--line-ends=any", "plain.txt"}, "", ""},
        {"a summary of two streams", {"--summary", "-", "fifo"}, crlf, crlf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Opening a FIFO waits for its other end, so the writer needs a thread of its own, started
        // before the program; in the same thread the test would hang at the opening.
        std::thread writer;
        if (!c.ThroughFifo.empty()) {
            const std::string fifo = (FScratch / "fifo").string();
            // Several cases use the same name, and mkfifo fails on one that exists.
            std::filesystem::remove(fifo);
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            // The lambda holds copies of the path and the bytes. The stream closes at the end of
            // the statement, which is what the reader sees as the end of the data.
            writer = std::thread(
                [fifo, bytes = c.ThroughFifo] { std::ofstream(fifo, std::ios::binary) << bytes; });
        }
        // Two words come first, so the case's own first argument is args[2], which the check for
        // --summary below relies on. Another option added here moves it.
        std::vector<std::string> args = {"--stage", "import"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TRunResult result = Run(args, FScratch, c.Input);
        // A thread that is still joinable when destroyed ends the whole test program, so it is
        // joined here, ahead of the checks.
        if (writer.joinable()) {
            writer.join();
        }
        EXPECT_EQ(result.ExitStatus, 0);
        // Standard error must be empty in the cases with LF line ends as well: fields and
        // --line-ends any take them without the hint.
        EXPECT_EQ(result.Err, "");
        if (args[2] == "--summary") {
            // Both rows count every point.
            EXPECT_EQ(result.Out, "-\t5000\tnone\t\t\t\t\t0\t\t\nfifo\t5000\tnone\t\t\t\t\t0\t\t\n");
        } else {
            // Compared as a truth value, so a failure does not print two texts of 5000 lines.
            EXPECT_TRUE(result.Out == reference.Out);
        }
    }
}

// An input without a byte has to end like an empty regular file in status, message and output,
// whichever way it comes. The second half puts such inputs beside a good file in one summary.
TEST_F(BatchInputKinds, EmptyInputOfEveryKindStopsAsAnEmptyRegularFileDoes) {
    Write("empty.txt", "");
    Write("empty.txt.gz", GzipBytes(""));
    const TRunResult reference = Run({"empty.txt"}, FScratch);
    ASSERT_EQ(reference.ExitStatus, 1);
    ASSERT_EQ(reference.Err, "Файл не обработан!\n");
    // Started through a shell, whose redirection gives the standard input asked for.
    const std::vector<std::string> fromNull = {"/bin/sh", "-c", "exec \"$0\" \"$@\" < /dev/null"};
    // The shell takes the word after its script as $0, here the program, and the rest as "$@", its
    // arguments. With exec the program takes the place of the shell at the end of the pipe, so the
    // status that comes back is its own.
    const std::vector<std::string> fromPipe = {"/bin/sh", "-c", "printf '' | exec \"$0\" \"$@\""};
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::vector<std::string> Through;
        bool Fifo; // an empty FIFO named "fifo", its writer gone without a byte
    } cases[] = {
        {"an empty standard input", {"-"}, {}, false},
        {"/dev/null as standard input", {"-"}, fromNull, false},
        {"an empty pipe", {"-"}, fromPipe, false},
        {"an empty gzip file", {"empty.txt.gz"}, {}, false},
        {"an empty FIFO", {"fifo"}, {}, true},
        {"an empty gzip stream", {"-"}, {"/bin/sh", "-c", "gzip -c < /dev/null | exec \"$0\" \"$@\""}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::thread writer;
        if (c.Fifo) {
            const std::string fifo = (FScratch / "fifo").string();
            std::filesystem::remove(fifo);
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            // Opening and closing without a write gives the reader an end of file at once. The
            // thread is still needed, since the opening waits for the program to open its end.
            writer = std::thread([fifo] { std::ofstream(fifo, std::ios::binary).flush(); });
        }
        // The words of Through start the run when the case has them; in the other cases the list
        // is empty and the program gets the empty input directly.
        const TRunResult single = Run(c.Args, {FScratch, "", std::nullopt, false, c.Through});
        if (writer.joinable()) {
            writer.join();
        }
        EXPECT_EQ(single.ExitStatus, reference.ExitStatus);
        EXPECT_EQ(single.Err, reference.Err);
        EXPECT_EQ(single.Out, reference.Out);
    }
    // In a summary an empty file is a row like any other and the temporary is gone.
    std::filesystem::create_directory(FScratch / "out");
    std::filesystem::copy_file(Fixture("three_points.txt"), FScratch / "three.txt");
    // The output path is relative to the scratch directory. The pipe is the "-" in the middle of
    // the files, so a good file comes before the two empty ones.
    const TRunResult summary = Run({"--output", "out/rows.tsv", "three.txt", "-", "empty.txt.gz"},
                                   {FScratch, "", std::nullopt, false, fromPipe});
    EXPECT_EQ(summary.ExitStatus, 0) << summary.Err; // the stops are rows
    // The row of an empty input: no points, no result fields, the stop mark 1, the message and
    // then an English reason for it.
    const std::string stopped = "\t0\tnone\t\t\t\t\t1\tФайл не обработан!\tthe file was not processed: it "
                                "holds fewer than two points\n";
    const std::vector<std::string> rows = Lines(ReadFile(FScratch / "out" / "rows.tsv"));
    ASSERT_EQ(rows.size(), 3u);
    // The first 13 characters hold the name, a tab, the count 3, a tab and the first letter of the
    // next field, enough to show that the good file was read.
    EXPECT_EQ(rows[0].substr(0, 13), "three.txt\t3\tn");
    EXPECT_EQ(rows[1] + "\n", "-" + stopped);
    EXPECT_EQ(rows[2] + "\n", "empty.txt.gz" + stopped);
    // One entry in the directory, the finished table: anything else left there by the writing
    // would make the count larger.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FScratch / "out"),
                            std::filesystem::directory_iterator()),
              1);
    // A pipe read twice would share its bytes out between the readings as they happen to come.
    const TRunResult twice =
        Run({"--summary", "-", "three.txt", "-"}, {FScratch, "", std::nullopt, false, fromPipe});
    // Status 2 marks a fault in the arguments, as opposed to the 1 of a file that cannot be
    // processed.
    EXPECT_EQ(twice.ExitStatus, 2);
    EXPECT_EQ(twice.Err, "zeltrovan-batch: standard input (-) is read once: it can be only one of the data "
                         "files\n");
}

TEST_F(BatchInputKinds, ABrokenGzipFileOrLineFeedLineEndsAreSaidOnStandardError) {
    // About 100,000 bytes before packing, so half of the packed bytes end well inside the data.
    const std::string packed = GzipBytes(Rows("\r\n"));
    Write("cut.txt.gz", packed.substr(0, packed.size() / 2));
    // A gzip file ends with eight bytes, the checksum and the length of the unpacked data. With
    // zeros there the data still unpacks whole and the fault shows at the final comparison.
    Write("bad-check.txt.gz", packed.substr(0, packed.size() - 8) + std::string(8, '\0'));
    Write("lf.txt", Rows("\n"));
    Write("lf-header.txt", "time value\n" + Rows("\n"));
    Write("bom.txt", "\xef\xbb\xbf" + Rows("\r\n"));
    // The literal is split because a hex escape takes in the digits that follow it: written
    // together, \xbf and the 1 would be read as one escape.
    Write("bom.txt.gz", GzipBytes("\xef\xbb\xbf"
                                  "1 10\n2 20\n"));
    // The mark is on the header, which --skip 1 passes over. The message tells of a first line
    // that does not convert, so here none is expected; the line feed hint, in contrast, is given
    // for a skipped line too.
    Write("bom-header.txt", "\xef\xbb\xbftime value\r\n" + Rows("\r\n"));
    // The length is given because the text holds zero bytes, at the first of which a plain literal
    // would end: 2 bytes of mark and 5 characters of 2 bytes make 12. The pieces are split so that
    // \0 before the digit 0 is not read as one octal escape.
    Write("utf16.txt", std::string("\xff\xfe"
                                   "1\0 \0"
                                   "1\0"
                                   "0\0\r\0\n\0",
                                   12));
    const std::string utf8Mark =
        "zeltrovan-batch: the file begins with a UTF-8 byte-order mark (bytes EF BB BF), "
        "which the first line does not convert with: save the file without it\n";
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        // 3 when the file cannot be read, 1 when it is read but cannot be processed, 0 when the
        // points come out.
        int ExitStatus;
        std::string Err;
    } cases[] = {
        {"a cut gzip file",
         {"cut.txt.gz"},
         3,
         "Cannot read file \"cut.txt.gz\": the compressed data ends before its end mark (the file is cut "
         "off)\n"},
        {"a wrong check",
         {"bad-check.txt.gz"},
         3,
         "Cannot read file \"bad-check.txt.gz\": the compressed data is damaged (incorrect data check)\n"},
        // One long line: one point, which the derivative cannot take.
        {"LF line ends", {"lf.txt"}, 1, LineFeedHint + "Файл не обработан!\n"},
        // The hint comes from the first line read, also when it is skipped.
        {"LF line ends after a skipped header",
         {"--skip", "1", "lf-header.txt"},
         1,
         LineFeedHint + "Файл не обработан!\n"},
        {"LF line ends read as lines", {"--line-ends", "any", "--stage", "import", "lf.txt"}, 0, ""},
        {"a byte-order mark on a skipped line",
         {"--skip", "1", "--stage", "import", "bom-header.txt"},
         0,
         ""},
        // Delimited fields end lines at LF already: no hint.
        {"LF line ends in fields", {"--fields", "1,2", "--stage", "import", "lf.txt"}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRunResult result = Run(c.Args, FScratch);
        EXPECT_EQ(result.ExitStatus, c.ExitStatus);
        // The whole of standard error is compared, so an empty text in a case means that no hint
        // may appear.
        EXPECT_EQ(result.Err, c.Err);
    }
    // A byte-order mark is said after the window's message about the columns, and is the
    // summary's note.
    const std::string utf16Mark =
        "zeltrovan-batch: the file is UTF-16 text (it begins with a byte-order mark): "
        "save it as 8-bit text, such as UTF-8 without a byte-order mark\n";
    const struct {
        std::vector<std::string> Args;
        std::string Hint;
    } marked[] = {
        {{"bom.txt"}, utf8Mark},
        {{"--fields", "1,2", "bom.txt.gz"}, utf8Mark},
        {{"--fields", "1,2", "utf16.txt"}, utf16Mark},
    };
    for (const auto& c : marked) {
        SCOPED_TRACE(c.Args.back());
        const TRunResult result = Run(c.Args, FScratch);
        EXPECT_EQ(result.ExitStatus, 1);
        // Just the end is compared, since the message about the columns comes first and is not
        // spelled out here.
        EXPECT_TRUE(result.Err.ends_with(c.Hint + "Файл не обработан!\n")) << result.Err;
        std::vector<std::string> summaryArgs = c.Args;
        // Put in front, so the file's name stays the last argument.
        summaryArgs.insert(summaryArgs.begin(), "--summary");
        const TRunResult row = Run(summaryArgs, FScratch);
        // A line feed inside a note is written as a backslash and an n, which keeps the row on one
        // line. The hint loses its 17 characters of program name, and its own final line feed
        // matches the end of the row.
        EXPECT_TRUE(row.Out.ends_with("\\n" + c.Hint.substr(17))) << row.Out;
    }
    // A summary gives the hint in the file's note.
    const TRunResult summary = Run({"--summary", "--stage", "import", "lf.txt"}, FScratch);
    EXPECT_EQ(summary.ExitStatus, 0);
    EXPECT_EQ(summary.Err, "");
    // An English note is its own reason.
    const std::string hint = LineFeedHint.substr(17, LineFeedHint.size() - 18);
    // The file counts as one point, its lines being one long line, and the mark before the notes
    // is 0: at the import stage a single point is no stop, and the hint is a remark.
    EXPECT_EQ(summary.Out, "lf.txt\t1\tnone\t\t\t\t\t0\t" + hint + "\t" + hint + "\n");
}

// Reads a number with from_chars, which depends on no locale and gives the nearest double. The
// whole text must be used up, so a stray blank or a cut piece of the next field fails here; text
// that is no number gives 0 besides the failure.
double ReadBack(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc{} && end == text.data() + text.size()) << "'" << text << "'";
    return value;
}

// The value of every line of a run's output in each format: TSV's second field, CSV's after
// the header, JSON's "value" member.
std::vector<std::string> ValueTexts(const std::string& out, const std::string& format) {
    // The texts are returned as written, not converted, so the caller can check both their form
    // and their value.
    std::vector<std::string> values;
    std::istringstream lines(out);
    std::string line;
    if (format == "csv") {
        std::getline(lines, line);
    }
    while (std::getline(lines, line)) {
        if (format == "json") {
            const std::size_t at = line.find("\"value\":");
            if (at == std::string::npos) {
                continue; // the closing object
            }
            // The key with its quotes and colon is 8 characters long and one character closes the
            // object, hence the 9: in "value":0.82} of 13 characters the text starts at 8 and is
            // 13 - 9 = 4 long.
            values.push_back(line.substr(at + 8, line.size() - at - 9));
        } else {
            // Takes all that follows the first separator, which is right as long as a row has just
            // the two fields, time and value.
            values.push_back(line.substr(line.find(format == "csv" ? ',' : '\t') + 1));
        }
    }
    return values;
}

// Chosen values go through import and out again in three formats and two forms. Both the exact
// text and the double it reads back to are checked.
TEST_F(BatchInputKinds, NumbersAreWrittenShortestOrWith17DigitsAndReadBackInEveryFormat) {
    // Among the values are a negative zero, the largest double and the smallest normal and
    // subnormal ones, where a number is most easily lost on its way. Where 17 digits are already
    // the shortest, or the number is a small integer, both columns are alike.
    const struct {
        const char* Text;
        const char* Shortest;
        const char* Seventeen;
    } values[] = {
        {"0.82", "0.82", "0.81999999999999995"},
        {"42", "42", "42"},
        {"-0.0", "-0", "-0"},
        {"1e300", "1e+300", "1.0000000000000001e+300"},
        {"-1.7976931348623157e308", "-1.7976931348623157e+308", "-1.7976931348623157e+308"},
        {"2.2250738585072014e-308", "2.2250738585072014e-308", "2.2250738585072014e-308"},
        {"4.9406564584124654e-324", "5e-324", "4.9406564584124654e-324"},
        {"1e-5", "1e-05", "1.0000000000000001e-05"},
        {"123456789012345678", "1.2345678901234568e+17", "1.2345678901234568e+17"},
        {"0.1", "0.1", "0.10000000000000001"},
    };
    std::string file;
    for (std::size_t i = 0; i < std::size(values); ++i) {
        // The index serves as the time, so the rows are in rising order and row i of the output
        // belongs to values[i].
        file += std::to_string(i) + " " + values[i].Text + "\n";
    }
    Write("numbers.txt", file);
    for (const std::string format : {"tsv", "csv", "json"}) {
        for (const bool seventeen : {false, true}) {
            SCOPED_TRACE(format + (seventeen ? ", 17 digits" : ", shortest"));
            std::vector<std::string> args = {"--stage", "import", "--fields", "1,2", "--format", format};
            if (seventeen) {
                args.insert(args.end(), {"--digits", "17"});
            }
            args.push_back("numbers.txt");
            const TRunResult result = Run(args, FScratch);
            ASSERT_EQ(result.ExitStatus, 0) << result.Err;
            const std::vector<std::string> texts = ValueTexts(result.Out, format);
            // Checked before the loop, which uses one index for both the texts and the values.
            ASSERT_EQ(texts.size(), std::size(values));
            for (std::size_t i = 0; i < texts.size(); ++i) {
                EXPECT_EQ(texts[i], seventeen ? values[i].Seventeen : values[i].Shortest);
                const double expected = ReadBack(values[i].Text);
                const double written = ReadBack(texts[i]);
                // The bytes are compared because == holds 0 and -0 to be equal, and a lost sign
                // would pass. The expected double is read from the input text, not from the
                // expected output.
                EXPECT_EQ(std::memcmp(&written, &expected, sizeof written), 0) << texts[i];
            }
        }
    }
}

// A summary's numbers are the same doubles in both forms, the shortest never longer.
TEST_F(BatchInputKinds, SummaryRowsCarryTheSameNumbersInBothForms) {
    const std::vector<std::string> files = {Fixture("three_points.txt"),
                                            Fixture("nine_intervals_square_wave.txt"),
                                            Fixture("one_jump_among_twenty_flat_steps.txt")};
    std::vector<std::string> shortestArgs = {"--summary", "--period", "4"};
    shortestArgs.insert(shortestArgs.end(), files.begin(), files.end());
    std::vector<std::string> seventeenArgs = shortestArgs;
    // The option goes to the front, where the list of files at the end stays untouched; the two
    // runs differ in nothing else.
    seventeenArgs.insert(seventeenArgs.begin(), {"--digits", "17"});
    const TRunResult shortest = Run(shortestArgs);
    const TRunResult seventeen = Run(seventeenArgs);
    ASSERT_EQ(shortest.ExitStatus, seventeen.ExitStatus);
    std::istringstream shortLines(shortest.Out);
    std::istringstream longLines(seventeen.Out);
    std::string shortLine;
    std::string longLine;
    int numbers = 0;
    int shorter = 0;
    while (std::getline(shortLines, shortLine)) {
        // The two outputs are walked together, so a missing line in the longer form stops the test
        // here, and one too many is found after the loop.
        ASSERT_TRUE(std::getline(longLines, longLine));
        std::istringstream shortFields(shortLine);
        std::istringstream longFields(longLine);
        std::string a;
        std::string b;
        for (int column = 0; std::getline(shortFields, a, '\t'); ++column) {
            ASSERT_TRUE(std::getline(longFields, b, '\t'));
            // deriv_mean, best_period and best_amplitude
            if (column >= 4 && column <= 6 && !a.empty()) {
                EXPECT_EQ(ReadBack(a), ReadBack(b)) << a << " " << b;
                EXPECT_LE(a.size(), b.size());
                ++numbers;
                // Counts the numbers that the shortest form does make shorter, for the check at
                // the end.
                shorter += a.size() < b.size() ? 1 : 0;
            } else {
                EXPECT_EQ(a, b);
            }
        }
    }
    EXPECT_FALSE(std::getline(longLines, longLine));
    // Guards the loop against passing idly: with the columns moved or the fields empty, few or no
    // numbers would have been compared.
    EXPECT_GE(numbers, 6);
    // If --digits 17 had no effect the two outputs would be equal and pass all the checks above,
    // so at least one number has to differ in length.
    EXPECT_GE(shorter, 1);
}

} // namespace

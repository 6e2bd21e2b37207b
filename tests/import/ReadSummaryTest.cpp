// How a reading ended, as the batch tool and the window learn it, and a reading's progress.
#include "ImportFixture.h"
#include "import/LineReader.h"

#include <filesystem>

namespace zeltrovan::testing {
namespace {

// Checks what a reading tells its caller besides the points: how it ended, whether the other
// decimal separator would have read the line, where fixed positions cut a number, and how far it
// has come. The tables set Boxes and options, read a short text through ReadWith and compare the
// summary. The progress tests pass a TRecordingProgress, which notes each call and can refuse one,
// over a text a little longer than three of TLineReader's blocks. Their expected point counts are
// worked out from byte counts, which relies on rows of one fixed size.
class ReadSummary : public TImportFixture {};

// OtherSeparatorReads is expected only when the first line after the skipped ones is the bad one
// and the whole line reads with the other separator. "1,5 1x" fails with either, a bad second line
// does not count, and the separator ';' has no counterpart to try.
TEST_F(ReadSummary, SaysHowTheReadingEnded) {
    const struct {
        const char* Name;
        std::string Bytes;
        char Separator;
        const char* Skip;
        std::optional<TDelimitedFields> Fields;
        TReadEnd End;
        bool OtherSeparatorReads;
    } cases[] = {
        {"every line", "1   10\r\n2   20\r\n", '.', "0", {}, TReadEnd::Whole, false},
        {"empty file", "", '.', "0", {}, TReadEnd::Whole, false},
        {"decreasing time", "2   20\r\n1   10\r\n", '.', "0", {}, TReadEnd::TimeDecreased, false},
        {"commas with a point", "1,5 10,5\r\n", '.', "0", {}, TReadEnd::BadLine, true},
        {"points with a comma", "1.5 10.5\r\n", ',', "0", {}, TReadEnd::BadLine, true},
        {"first line after the skipped ones", "t   v\r\n1,5 10\r\n", '.', "1", {}, TReadEnd::BadLine, true},
        {"the other separator fails too", "1,5 1x\r\n", '.', "0", {}, TReadEnd::BadLine, false},
        {"bad second line", "1   10\r\n1,5 10,5\r\n", '.', "0", {}, TReadEnd::BadLine, false},
        {"no other separator than ';'", "1.5 10\r\n", ';', "0", {}, TReadEnd::BadLine, false},
        {"empty first line", "\r\n", '.', "0", {}, TReadEnd::BadLine, false},
        {"delimited, commas with a point", "1,5;2,5\n", '.', "0", TDelimitedFields{1, 2, ';'},
         TReadEnd::BadLine, true},
        {"delimited, too few fields", "1.5\n", '.', "0", TDelimitedFields{1, 2, ';'}, TReadEnd::BadLine,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Data = {};
        Messages.Texts.clear();
        Boxes = {"1", "4", "5", "EOL", c.Skip};
        TReadOptions options;
        options.Fields = c.Fields;
        const TReadSummary summary = ReadWith(c.Bytes, options, c.Separator);
        EXPECT_EQ(summary.End, c.End);
        EXPECT_EQ(summary.OtherSeparatorReads, c.OtherSeparatorReads);
        // One message exactly when the reading stopped at a line.
        EXPECT_EQ(Messages.Texts.size(), c.End == TReadEnd::Whole ? 0u : 1u);
    }
}

// The positions of the first point's line checked against the number they cut: the window's
// default positions read numpy's "%.18e" times as 1.2345 without a word.
TEST_F(ReadSummary, SaysWhereTheFixedPositionsCutANumber) {
    const struct {
        const char* Name;
        TImportBoxes Boxes;
        std::string Line;
        char Separator;
        TCutField Field;
        char Delimiter;
    } cases[] = {
        {"numpy's savetxt",
         {"1", "9", "11", "18", "0"},
         "1.234500000000000000e+03 5.000000000000000000e-01",
         '.',
         TCutField::Time,
         '\0'},
        {"the value cut", {"1", "4", "5", "6", "0"}, "1.5 10.25", '.', TCutField::Value, '\0'},
        {"cut before the point", {"1", "2", "6", "EOL", "0"}, "12.5,20", '.', TCutField::Time, ','},
        {"cut at a decimal comma", {"1", "2", "6", "EOL", "0"}, "12,5;20", ',', TCutField::Time, ';'},
        {"cut before the exponent", {"1", "3", "6", "EOL", "0"}, "1.5e3 20", '.', TCutField::Time, '\0'},
        {"fields that end at blanks", {"1", "4", "5", "EOL", "0"}, "1.5 10.25", '.', TCutField::None, '\0'},
        {"a field to the line's end", {"1", "4", "5", "EOL", "0"}, "1.5 10.25", '.', TCutField::None, '\0'},
        {"a field past the line's end", {"1", "4", "5", "40", "0"}, "1.5 10.25", '.', TCutField::None, '\0'},
        {"a letter after the digits", {"1", "3", "5", "EOL", "0"}, "1.5x10", '.', TCutField::None, '\0'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Data = {};
        Boxes = c.Boxes;
        const TReadSummary summary = ReadWith(c.Line + "\r\n", {}, c.Separator);
        // A cut number is no error: the reading goes on to the end, and only the summary tells of
        // it.
        EXPECT_EQ(summary.End, TReadEnd::Whole);
        // What counts is whether the number goes on past the field's last column. In "12.5,20"
        // with time in columns 1 to 2, "12" is followed by ".5", so Time is cut; in "1.5x10" the x
        // continues no number, so nothing is. When the cut number is followed to its end, the
        // character there is the likely delimiter, here the comma; a blank there gives '\0'.
        EXPECT_EQ(summary.CutField, c.Field);
        EXPECT_EQ(summary.LikelyDelimiter, c.Delimiter);
    }
}

// Answers as told for each call and keeps what it was told.
class TRecordingProgress : public TReadProgress {
  public:
    // Calls are counted from 1, so the default 0 matches none of them and the reading is never
    // refused.
    explicit TRecordingProgress(std::size_t stopAtCall = 0) : FStopAtCall(stopAtCall) {}
    bool Advance(std::uint64_t bytesRead, std::uint64_t bytesTotal) override {
        Calls.push_back({bytesRead, bytesTotal});
        // Returning false asks the reading to stop. The call was recorded just before, so the
        // refused one is in Calls too.
        return Calls.size() != FStopAtCall;
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> Calls;

  private:
    std::size_t FStopAtCall;
};

std::string Rows(std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        char row[48];
        std::snprintf(row, sizeof row, "%7zu %7zu\r\n", i, i % 1000);
        bytes += row;
    }
    return bytes;
}

// Must match the format in Rows: 7 digits, a blank, 7 digits and CR LF make 17 bytes. That holds
// for row numbers up to 9,999,999; a longer one would widen its row and upset the counts below.
constexpr std::size_t RowSize = 17;

TEST_F(ReadSummary, ProgressIsToldAfterEachBlockUpToTheWholeFile) {
    Boxes = {"1", "7", "9", "EOL", "0"};
    // The division rounds down by less than one row, and ten more rows carry the text past the
    // third block, so a short fourth block gives the fourth call.
    const std::string bytes = Rows(3 * TLineReader::BlockSize / RowSize + 10);
    TRecordingProgress progress;
    TReadOptions options;
    options.Progress = &progress;
    EXPECT_EQ(ReadWith(bytes, options).End, TReadEnd::Whole);
    ASSERT_EQ(progress.Calls.size(), 4u);
    for (std::size_t i = 0; i < progress.Calls.size(); ++i) {
        // Bytes are told as a running total, and the last call is capped at the file's size, since
        // the fourth block is not full.
        EXPECT_EQ(progress.Calls[i].first,
                  std::min<std::uint64_t>((i + 1) * TLineReader::BlockSize, bytes.size()));
        EXPECT_EQ(progress.Calls[i].second, bytes.size());
    }
    EXPECT_EQ(Data.Series1.Count(), bytes.size() / RowSize);
}

// The listing opens a descriptor of its own and counts it too. As this happens in each call alike,
// only the comparison of two counts means anything. /proc/self/fd ties the test to Linux.
std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator()));
}

// A cancel ends the reading like a bad line, without its message: the lines handed out before
// stay, the line the next block would have finished is not added, and the file is closed;
// serially and in parallel, where the listener is told after each window.
TEST_F(ReadSummary, ACancelKeepsThePointsReadAndClosesTheFile) {
    Boxes = {"1", "7", "9", "EOL", "0"};
    const std::string bytes = Rows(3 * TLineReader::BlockSize / RowSize + 10);
    const std::size_t before = OpenDescriptors();
    for (const unsigned threads : {1u, 3u}) {
        for (const std::size_t call : {1u, 2u, 3u}) {
            SCOPED_TRACE(call);
            SCOPED_TRACE(threads);
            Data = {};
            Messages.Texts.clear();
            TRecordingProgress progress(call);
            TReadOptions options;
            options.Progress = &progress;
            options.Threads = threads;
            options.BlockBytes = 1000;
            EXPECT_EQ(ReadWith(bytes, options).End, TReadEnd::Cancelled);
            EXPECT_TRUE(Messages.Texts.empty());
            // The refused call has to be the last one: the listener is not asked again after it
            // has said no.
            ASSERT_EQ(progress.Calls.size(), call);
            // Rows whose CR lies in the bytes read before the refused call.
            const std::uint64_t readBefore = call == 1 ? 0 : progress.Calls[call - 2].first;
            // The CR is the 16th byte of a 17-byte row, so a row counts as soon as 16 of its bytes
            // are read: (16 + 1) / 17 is 1, while (15 + 1) / 17 is 0. After 1000 bytes that makes
            // 1001 / 17 = 58 rows.
            const std::size_t rows = static_cast<std::size_t>(readBefore + 1) / RowSize;
            ASSERT_EQ(Data.Series1.Count(), rows);
            if (rows != 0) {
                // Times are the row numbers from 0, so the last of n points has time n - 1, and
                // PrevTime must agree with the points kept and not with rows read but never added.
                EXPECT_EQ(Data.Series1.X(rows - 1), static_cast<double>(rows - 1));
                EXPECT_EQ(Data.State.PrevTime, static_cast<double>(rows - 1));
            }
            EXPECT_EQ(OpenDescriptors(), before);
        }
    }
}

} // namespace
} // namespace zeltrovan::testing

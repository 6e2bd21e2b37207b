/*
 * Feeds short texts to the reading under a chosen column layout and compares points, messages and
 * kept state with values written out by hand. Most tests set Boxes and then run a table of cases,
 * emptying Data and Messages in between because the fixture keeps them. A bad line or a falling
 * time is expected as a message with the points kept, whereas a bad skip count or a file that
 * cannot be opened is expected as an exception with an empty series. The locking tests use a child
 * process as the other writer.
 */
#include "ImportFixture.h"
#include "LockHolder.h"
#include "import/LineReader.h"
#include "model/Failure.h"

#include <sys/stat.h>

namespace zeltrovan::testing {
namespace {

using namespace std::string_literals;

// Time in positions 1..4, function from 5 to the end of the line: "1   10".
TImportBoxes NarrowLayout() {
    // The last box is the skip count. In "1   10" positions 1 to 4 give the time text "1   ", and
    // "10" starts at position 5.
    return {"1", "4", "5", "EOL", "0"};
}

struct TReadCase {
    const char* Name;
    std::string Bytes;
    std::vector<TPointXY> Points;
    std::vector<std::string> Messages;
};

void ExpectReading(const TReadCase& c, const TWorkData& data, const TRecordingSink& messages) {
    EXPECT_EQ(PointsOf(data.Series1), c.Points);
    EXPECT_EQ(messages.Texts, c.Messages);
}

class ProcessDataFileTest : public TImportFixture {
  protected:
    // Data is renewed for each case but Boxes is not, so a test sets its layout before the call.
    // What the last case left in Data is still there afterwards, and EndOfLineWordInAnyCase relies
    // on that.
    void ReadCases(const std::vector<TReadCase>& cases, char separator = '.') {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            Data = {};
            Messages.Texts.clear();
            Read(c.Bytes, separator);
            ExpectReading(c, Data, Messages);
        }
    }
};

TEST_F(ProcessDataFileTest, LineEndForms) {
    Boxes = NarrowLayout();
    // Byte 26 ends the text wherever it stands, even inside a line. An empty file has no lines and
    // so gives no message, while a lone CR makes one empty line, which is a bad one.
    ReadCases({
        {"cr_line_endings", "1   10\r2   20\r3   30\r", {{1, 10}, {2, 20}, {3, 30}}, {}},
        {"crlf_line_endings", "1   10\r\n2   20\r\n3   30\r\n", {{1, 10}, {2, 20}, {3, 30}}, {}},
        {"no_final_line_end", "1   10\r\n2   20", {{1, 10}, {2, 20}}, {}},
        {"final_cr_alone", "1   10\r\n2   20\r", {{1, 10}, {2, 20}}, {}},
        {"empty_file", "", {}, {}},
        {"ctrl_z_mid_file",
         "1   10\r\n2   20\r\n\x1a"
         "3   30\r\n",
         {{1, 10}, {2, 20}},
         {}},
        {"ctrl_z_mid_line", "1   10\r\n2   20\x1agarbage\r\n3   30", {{1, 10}, {2, 20}}, {}},
        {"ctrl_z_only", "\x1a", {}, {}},
        {"empty_last_line", "1   10\r\n2   20\r\n\r\n", {{1, 10}, {2, 20}}, {M5}},
        {"lone_cr", "\r", {}, {M5}},
        // The second LF is position 1 of the next line, which then does not convert.
        {"cr_lf_lf", "1   10\r\n\n2   20\r\n", {{1, 10}}, {M5}},
        {"lf_cr", "1   10\n\r2   20", {}, {M5}},
        // A file with LF line ends is one long line: the fields come from its first characters.
        {"lf_only_one_long_line", "1   10  \n2   20  \n", {}, {M5}},
    });
    // With the function field ending at 8, a file with LF line ends gives one point: positions 5
    // to 8 hold "10  ", and the rest of the single long line, later rows included, is ignored.
    Boxes = {"1", "4", "5", "8", "0"};
    ReadCases({{"lf_only_fields_in_the_first_characters", "1   10  \n2   20  \n3   30\n", {{1, 10}}, {}}});
}

TEST_F(ProcessDataFileTest, LinesOfAnyLengthAcrossBlockBoundaries) {
    Boxes = NarrowLayout();
    const std::size_t block = TLineReader::BlockSize;
    // The first line is padded with trailing spaces (allowed after the function value) so that
    // its CR, its LF or both land around the end of the first block.
    for (const std::size_t length : {block - 2, block - 1, block, block + 1, 3 * block + 5}) {
        // The CR comes right after the padding. At length block - 1 it is the last byte of the
        // first block and its LF opens the second; at block - 2 both end the first block, and at
        // block both lie in the second.
        SCOPED_TRACE(length);
        Data = {};
        Messages.Texts.clear();
        std::string first = "1   10";
        first.resize(length, ' ');
        // The third line is block + 6 characters long, the 6 being "3   30". Byte 26 straight
        // after its line end must not count as one more, empty line.
        Read(first + "\r\n2   20\r\n" + std::string(block, ' ').insert(0, "3   30") + "\r\n\x1a");
        EXPECT_EQ(Points(), (std::vector<TPointXY>{{1, 10}, {2, 20}, {3, 30}}));
        EXPECT_TRUE(Messages.Texts.empty()) << Messages.Texts.front();
        // FuncTo follows the length of the last line read.
        EXPECT_EQ(Data.State.FuncTo, static_cast<std::int32_t>(block + 6));
    }
}

TEST_F(ProcessDataFileTest, TheDefaultLayout) {
    // Boxes keeps its initial values here. In the third text the x at position 10 is ignored but
    // the minus sign at 11 is read, so the function field starts at 11. The last text has only 8
    // characters and never reaches it.
    ReadCases({
        {"five spaces, 0.5, three spaces, 12.5", "     0.5   12.5", {{0.5, 12.5}}, {}},
        {"fields end at their last positions", "     0.5   12.5   7\r\n", {{0.5, 12.5}}, {}},
        {"other columns are ignored", "    1.25 x-3.5e2  yyyy\r\n", {{1.25, -350}}, {}},
        {"line shorter than the function field start", "     0.5\r\n", {}, {M5}},
    });
}

TEST_F(ProcessDataFileTest, DecimalSeparatorMustMatchTheFile) {
    ReadCases({{"comma with a comma", "     0,5   12,5\r\n", {{0.5, 12.5}}, {}}}, ',');
    ReadCases({{"point with a comma", "     0.5   12.5\r\n", {}, {M5}}}, ',');
    ReadCases({{"comma with a point", "     0,5   12,5\r\n", {}, {M5}}}, '.');
}

TEST_F(ProcessDataFileTest, DecreasingTimeStopsAfterPlacingThePoint) {
    Boxes = NarrowLayout();
    // A falling time still adds its point, in order of time, and only then stops the reading: 1.5
    // lands between 1 and 2, and the row with 4 is not read. Equal times are no decrease, and the
    // later point goes after the earlier one.
    ReadCases({
        // The time text is quoted exactly as cut, its trailing spaces included.
        {"1, 2, 1.5",
         "1   10\r\n2   20\r\n1.5 15\r\n4   40\r\n",
         {{1, 10}, {1.5, 15}, {2, 20}},
         {M4("1.5 ")}},
        {"1, 1, 2", "1   10\r\n1   11\r\n2   20\r\n", {{1, 10}, {1, 11}, {2, 20}}, {}},
        {"leading spaces quoted", " 3  30\r\n  -1 10\r\n", {{-1, 10}, {3, 30}}, {M4("  -1")}},
    });
}

TEST_F(ProcessDataFileTest, ABadLineStopsTheReadingAndKeepsWhatCameBefore) {
    Boxes = NarrowLayout();
    // The NUL case needs the s suffix, since a plain literal would be cut at its first NUL. There
    // "2\0  " converts as 2. The value 1e309 is well formed but exceeds the largest double, about
    // 1.8e308, and counts as a bad line.
    ReadCases({
        {"letters in the function", "1   10\r\n2   2x\r\n3   30\r\n", {{1, 10}}, {M5}},
        {"tab before the time", "1   10\r\n\t2  20\r\n", {{1, 10}}, {M5}},
        {"empty time field", "1   10\r\n    20\r\n", {{1, 10}}, {M5}},
        {"empty function field", "1   10\r\n2   \r\n", {{1, 10}}, {M5}},
        {"exponent without a mantissa", "1   10\r\ne5  20\r\n", {{1, 10}}, {M5}},
        {"exponent past 500", "1   1E5000\r\n", {}, {M5}},
        {"function too large", "1   1e309\r\n", {}, {M5}},
        {"NUL ends the field", "1   10\0junk\r\n2\0  20\r\n"s, {{1, 10}, {2, 20}}, {}},
        {"bytes above 127", "1   10\r\n\xff\xfe  20\r\n", {{1, 10}}, {M5}},
    });
}

TEST_F(ProcessDataFileTest, EndOfLineWordInAnyCase) {
    // The time field is the whole line, so a line holding both numbers does not convert.
    Boxes = {"1", "eol", "5", "EOL", "0"};
    ReadCases({{"both numbers in the time field", "1   10\r\n", {}, {M5}}});
    Boxes = {"1", "Eol", "1", "eOL", "0"};
    ReadCases({{"one number for both", "  7.5  \r\n8\r\n", {{7.5, 7.5}, {8, 8}}, {}}});
    // Both ends hold the length of the last line: "8" has one character, while the line before it
    // had seven.
    EXPECT_EQ(Data.State.TimeTo, 1);
    EXPECT_EQ(Data.State.FuncTo, 1);
}

TEST_F(ProcessDataFileTest, SkipCounts) {
    Boxes = NarrowLayout();
    const std::string twoLines = "1   10\r\n2   20\r\n";
    // A negative count skips nothing, and one beyond the end gives no points and no message.
    // Skipped lines are not converted, but they are split by the same rules: in the last case the
    // first CR ends the garbage together with its LFs, and the CR LF after it ends an empty second
    // line.
    const struct {
        const char* Skip;
        std::string Bytes;
        std::vector<TPointXY> Points;
    } cases[] = {
        {"0", twoLines, {{1, 10}, {2, 20}}},
        {"-1", twoLines, {{1, 10}, {2, 20}}},
        {"1", twoLines, {{2, 20}}},
        {"2", twoLines, {}},
        {"3", twoLines, {}},
        {"2147483647", twoLines, {}},
        {"$1", twoLines, {{2, 20}}},
        {"  1", "time value\r\n" + twoLines, {{1, 10}, {2, 20}}},
        {"2", "\xff\x01garbage\n\n\r\r\n" + twoLines, {{1, 10}, {2, 20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Skip);
        Data = {};
        Messages.Texts.clear();
        Boxes.Edit7 = c.Skip;
        Read(c.Bytes);
        EXPECT_EQ(Points(), c.Points);
        EXPECT_TRUE(Messages.Texts.empty());
    }
}

TEST_F(ProcessDataFileTest, ABadSkipCountFailsBeforeTheFileIsOpened) {
    for (const char* skip : {"abc", "", "1.5", "2147483648", " 1 "}) {
        SCOPED_TRACE(skip);
        // The series is filled first so that finding it empty after the failure shows that the old
        // points were cleared before the skip count was converted.
        Data.Series1.Add(1, 1, colours::Red);
        Data.Series1.Add(2, 2, colours::Red);
        Boxes.Edit7 = skip;
        // The name is never opened: a missing file would fail differently.
        Data.State.DataFileName = "missing.txt";
        try {
            ProcessDataFile(Data, Boxes, '.', Messages);
            FAIL() << "no failure";
        } catch (const TConversionError& failure) {
            // The text is quoted untrimmed. Leading spaces alone are accepted, as the skip counts
            // above show, so " 1 " fails on its trailing space; 2147483648 is one more than a
            // signed 32-bit integer holds.
            EXPECT_EQ(failure.what(), "'"s + skip + "' is not a valid integer value");
        }
        EXPECT_TRUE(Data.Series1.Empty());
    }
}

// A lone point of an earlier reading is cleared like any other: it is neither compared with
// the new first line nor sorted in among the new points.
TEST_F(ProcessDataFileTest, ALonePointOfAnEarlierReadingIsCleared) {
    Boxes = NarrowLayout();
    Read("5   50\r\n");
    ASSERT_EQ(Points(), (std::vector<TPointXY>{{5, 50}}));
    EXPECT_EQ(Data.State.PrevTime, 5);
    Read("1   10\r\n2   20\r\n");
    EXPECT_EQ(Points(), (std::vector<TPointXY>{{1, 10}, {2, 20}}));
    Read("7   70\r\n9   90\r\n");
    EXPECT_EQ(Points(), (std::vector<TPointXY>{{7, 70}, {9, 90}}));
    EXPECT_TRUE(Messages.Texts.empty());
    EXPECT_EQ(Data.State.PrevTime, 9);
}

TEST_F(ProcessDataFileTest, PrevTimeIsKeptWhenNothingIsAccepted) {
    Boxes = NarrowLayout();
    Data.State.PrevTime = 42;
    Read("bad\r\n");
    EXPECT_EQ(Data.State.PrevTime, 42);
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{M5});
}

TEST_F(ProcessDataFileTest, FilesThatCannotBeOpened) {
    std::filesystem::create_directory(Folder / "folder");
    ASSERT_EQ(::mkfifo((Folder / "pipe").c_str(), 0600), 0);
    const struct {
        const char* Name;
        std::string Reason;
    } cases[] = {
        {"missing.txt", "No such file or directory"},
        {"folder", "Is a directory"},
        // Refused at once rather than waiting for a writer.
        {"pipe", "not a regular file"},
        {"", "no file has been chosen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Data.Series1.Add(1, 1, colours::Red);
        Data.State.DataFileName = c.Name;
        try {
            ProcessDataFile(Data, Boxes, '.', Messages);
            FAIL() << "no failure";
        } catch (const TFileError& failure) {
            const std::string text = failure.what();
            EXPECT_NE(text.find(c.Reason), std::string::npos) << text;
            // An empty name has nothing to quote, so only the reason is checked for it.
            if (*c.Name != '\0') {
                EXPECT_NE(text.find("\""s + c.Name + "\""), std::string::npos) << text;
            }
        }
        EXPECT_TRUE(Data.Series1.Empty());
        EXPECT_TRUE(Messages.Texts.empty());
    }
}

TEST_F(ProcessDataFileTest, AFileLockedForWritingCannotBeOpened) {
    Boxes = NarrowLayout();
    const auto path = WriteFile("data.txt", "1   10\r\n");
    for (const TLockKind kind : {TLockKind::Record, TLockKind::Flock}) {
        SCOPED_TRACE(NameOf(kind));
        Data = {};
        Data.State.DataFileName = "data.txt";
        {
            // The inner block sets how long the lock lasts: at its end the holder's destructor
            // lets the child exit and waits for it, so the lock is gone before the reading that
            // follows. Without the check of Locked, a child that got no lock would look like a
            // fault of the reading.
            TWriteLockHolder holder(path, kind);
            ASSERT_TRUE(holder.Locked);
            try {
                ProcessDataFile(Data, Boxes, '.', Messages);
                FAIL() << "no failure";
            } catch (const TFileError& failure) {
                EXPECT_NE(std::string(failure.what()).find("\"data.txt\""), std::string::npos);
                EXPECT_NE(std::string(failure.what()).find("locked for writing by another program"),
                          std::string::npos);
            }
        }
        // Once the writer let go the same file reads.
        Button1Click(Data, Boxes, '.', Messages);
        EXPECT_EQ(Points(), (std::vector<TPointXY>{{1, 10}}));
    }
}

// Counts the entries of /proc/self/fd, which exists on Linux. The descriptor opened for the
// listing itself is counted too, so the result only makes sense compared with another call.
std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator()));
}

TEST_F(ProcessDataFileTest, TheFileIsReleasedOnEveryPath) {
    Boxes = NarrowLayout();
    const auto path = WriteFile("data.txt", "");
    const std::size_t before = OpenDescriptors();
    // A complete reading, one stopped by a bad line and one stopped by a falling time.
    const std::string contents[] = {"1   10\r\n", "bad\r\n", "2   20\r\n1   10\r\n"};
    for (const auto& bytes : contents) {
        SCOPED_TRACE(bytes);
        Read(bytes);
        EXPECT_EQ(OpenDescriptors(), before);
        // No lock of ours is left behind either: another process can lock it for writing.
        for (const TLockKind kind : {TLockKind::Record, TLockKind::Flock}) {
            TWriteLockHolder holder(path, kind);
            EXPECT_TRUE(holder.Locked) << NameOf(kind);
        }
    }
    {
        TWriteLockHolder holder(path);
        EXPECT_THROW(ProcessDataFile(Data, Boxes, '.', Messages), TFileError);
    }
    // Counted after the holder is gone, because a living holder keeps one pipe end open in this
    // process and would raise the number by one.
    EXPECT_EQ(OpenDescriptors(), before);
    Data.State.DataFileName = ".";
    EXPECT_THROW(ProcessDataFile(Data, Boxes, '.', Messages), TFileError);
    EXPECT_EQ(OpenDescriptors(), before);
}

} // namespace
} // namespace zeltrovan::testing

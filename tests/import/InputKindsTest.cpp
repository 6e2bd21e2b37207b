// Where streams are allowed (the batch tool), standard input, FIFOs, pipes and gzip files read
// the same points as the plain file; a broken gzip file fails with its reason; a file of LF
// line ends in fixed columns is noticed, and read whole when LF ends lines too.
#include "ImportFixture.h"
#include "model/Failure.h"
#include "support/GzipBytes.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace zeltrovan::testing {
namespace {

// Writes bytes to descriptor and closes it.
void WriteAll(int descriptor, const std::string& bytes) {
    // One write to a pipe may take only part of the bytes, so each round goes on from done. After
    // an error the loop stops without a report, and the closed descriptor still gives the reader
    // its end of file.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) {
            break;
        }
        done += static_cast<std::size_t>(wrote);
    }
    ::close(descriptor);
}

// Rows 0, 1, 2, ... of "time value" in columns 1-9 and 11-18 with line end, past three blocks
// of the reading.
std::string Rows(const char* lineEnd) {
    std::string bytes;
    // The times rise by 0.01 per row, up to 119.99, so the order rule never ends a reading early.
    // A row is 18 characters plus its line end: 240,000 bytes in all with CR LF, 228,000 with a
    // single byte.
    for (int i = 0; i < 12000; ++i) {
        char row[40];
        std::snprintf(row, sizeof row, "%9.3f %8.4f%s", 0.01 * i, 0.5 * (i % 7), lineEnd);
        bytes += row;
    }
    return bytes;
}

class InputKinds : public TImportFixture {
  protected:
    // Unlike ReadWith this writes no file and takes the name as it stands, so "-" and /dev/fd
    // paths can be read too. Clearing Data also clears its State, so the settings check has to run
    // again before each reading.
    TReadSummary ReadName(const std::string& name, TReadOptions options) {
        Data = {};
        Messages.Texts.clear();
        Data.State.DataFileName = name;
        EXPECT_TRUE(CheckPositionSettings(Data.State, Boxes, Messages));
        return ProcessDataFile(Data, Boxes, '.', Messages, options);
    }
};

TEST_F(InputKinds, StreamsAndGzipFilesReadTheSamePointsAsThePlainFile) {
    enum class TKind { Plain, Gzip, TwoGzipMembers, Fifo, GzipFifo, Pipe, StandardInput };
    const struct {
        const char* Name;
        TKind Kind;
    } kinds[] = {{"plain", TKind::Plain},
                 {"gzip", TKind::Gzip},
                 {"two gzip members", TKind::TwoGzipMembers},
                 {"FIFO", TKind::Fifo},
                 {"gzip FIFO", TKind::GzipFifo},
                 {"pipe", TKind::Pipe},
                 {"standard input", TKind::StandardInput}};
    const struct {
        const char* Name;
        std::optional<TDelimitedFields> Fields;
        const char* LineEnd;
    } layouts[] = {{"fixed columns", std::nullopt, "\r\n"}, {"delimited fields", TDelimitedFields{}, "\n"}};
    for (const auto& layout : layouts) {
        const std::string bytes = Rows(layout.LineEnd);
        TReadOptions options;
        options.Fields = layout.Fields;
        WriteFile("plain.txt", bytes);
        ReadName("plain.txt", options);
        const std::vector<TPointXY> expected = Points();
        // Guards the comparisons below, which would prove little if the plain reading had already
        // stopped short.
        ASSERT_EQ(expected.size(), 12000u);
        options.Streams = true;
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(layout.Name) + ", " + kind.Name);
            std::string name = "data.gz";
            std::thread writer;
            int savedInput = -1;
            switch (kind.Kind) {
            case TKind::Plain:
                name = "plain.txt";
                break;
            case TKind::Gzip:
                WriteFile(name, GzipBytes(bytes));
                break;
            case TKind::TwoGzipMembers:
                // With LF rows of 19 bytes the cut at 100,000 falls 3 bytes into a row (5263 * 19
                // = 99,997), so a line has to carry over from one member to the next. With CR LF
                // rows of 20 bytes it falls exactly between two rows.
                WriteFile(name, GzipBytes(bytes.substr(0, 100000)) + GzipBytes(bytes.substr(100000)));
                break;
            case TKind::Fifo:
            case TKind::GzipFifo: {
                name = "fifo";
                // The FIFO of an earlier kind or layout is still in the folder, and mkfifo fails
                // on a name that exists.
                std::filesystem::remove(name);
                ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
                const std::string sent = kind.Kind == TKind::Fifo ? bytes : GzipBytes(bytes);
                // Opening a FIFO for writing waits until a reader opens it, so this needs a thread
                // of its own. The captures are copies because sent goes out of scope at the end of
                // this case, while the thread may still be writing.
                writer = std::thread([name, sent] { WriteAll(::open(name.c_str(), O_WRONLY), sent); });
                break;
            }
            case TKind::Pipe:
            case TKind::StandardInput: {
                int ends[2];
                ASSERT_EQ(::pipe(ends), 0);
                // The bytes are more than a pipe usually holds (64 KiB on Linux), so writing them
                // on this thread would block before the reading starts.
                writer = std::thread([ends, bytes] { WriteAll(ends[1], bytes); });
                if (kind.Kind == TKind::Pipe) {
                    // As <(...) hands it over.
                    name = "/dev/fd/" + std::to_string(ends[0]);
                } else {
                    name = "-";
                    // Keeps the real standard input so that it can be put back once the pipe has
                    // taken its place.
                    savedInput = ::dup(STDIN_FILENO);
                    ::dup2(ends[0], STDIN_FILENO);
                    ::close(ends[0]);
                    // Marks that descriptor 0 is now the read end, so the cleanup below restores
                    // standard input instead of closing ends[0].
                    ends[0] = -1;
                }
                // The reading is done inside this case because the pipe's read end must stay open
                // until it is over.
                const TReadSummary summary = ReadName(name, options);
                EXPECT_EQ(summary.End, TReadEnd::Whole);
                EXPECT_EQ(Points(), expected);
                // Joined before the read end is closed: a writer still busy at that point would
                // get SIGPIPE.
                writer.join();
                if (ends[0] >= 0) {
                    ::close(ends[0]);
                } else {
                    ::dup2(savedInput, STDIN_FILENO);
                    ::close(savedInput);
                }
                // Goes on to the next kind, past the shared reading after the switch, because the
                // pipe is already drained and closed.
                continue;
            }
            }
            const TReadSummary summary = ReadName(name, options);
            EXPECT_EQ(summary.End, TReadEnd::Whole);
            EXPECT_FALSE(summary.FirstLineHoldsLineFeed);
            EXPECT_EQ(Points(), expected);
            EXPECT_TRUE(Messages.Texts.empty());
            // Only the FIFO kinds get here with a running writer. Destroying a thread that is
            // still joinable would end the program.
            if (writer.joinable()) {
                writer.join();
            }
        }
    }
}

// The window's reading: a FIFO is refused at once, without waiting for a writer, and a gzip
// file is read as the bytes it holds.
TEST_F(InputKinds, WithoutStreamsAFifoIsRefusedAndGzipIsNotInflated) {
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    try {
        ReadName("fifo", {});
        ADD_FAILURE() << "a FIFO was read";
    } catch (const TFileError& failure) {
        EXPECT_STREQ(failure.what(), "Cannot open file \"fifo\": not a regular file");
    }
    WriteFile("data.gz", GzipBytes(Rows("\r\n")));
    // The packed bytes do not convert as a first line, so the reading ends there without a point.
    EXPECT_EQ(ReadName("data.gz", {}).End, TReadEnd::BadLine);
    EXPECT_EQ(Data.Series1.Count(), 0u);
}

TEST_F(InputKinds, ABrokenGzipFileFailsWithItsReason) {
    const std::string bytes = Rows("\r\n");
    const std::string whole = GzipBytes(bytes);
    // The cases rest on the gzip layout: two magic bytes, then the method byte at index 2, and at
    // the end of a member 8 bytes of check and length. After a complete member another may follow,
    // so junk there is reported as a wrong header.
    const struct {
        const char* Name;
        std::string Packed;
        const char* Reason;
    } cases[] = {
        {"cut in the middle", whole.substr(0, whole.size() / 2),
         "the compressed data ends before its end mark (the file is cut off)"},
        {"without its check and length", whole.substr(0, whole.size() - 8),
         "the compressed data ends before its end mark (the file is cut off)"},
        {"the magic bytes alone", whole.substr(0, 2),
         "the compressed data ends before its end mark (the file is cut off)"},
        {"a wrong check", whole.substr(0, whole.size() - 8) + std::string(8, '\xff'),
         "the compressed data is damaged (incorrect data check)"},
        {"a wrong header", whole.substr(0, 2) + std::string(1, '\x07') + whole.substr(3),
         "the compressed data is damaged (unknown compression method)"},
        {"junk after the member", whole + "junk", "the compressed data is damaged (incorrect header check)"},
    };
    TReadOptions options;
    options.Streams = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile("data.gz", c.Packed);
        try {
            ReadName("data.gz", options);
            ADD_FAILURE() << "read without a failure";
        } catch (const TFileError& failure) {
            EXPECT_EQ(failure.what(), "Cannot read file \"data.gz\": " + std::string(c.Reason));
        }
        // The failure arrives as the exception alone, with no message box beside it.
        EXPECT_TRUE(Messages.Texts.empty());
    }
}

// A file of LF line ends in fixed columns is one long line under the window's CR line ends,
// which the summary notes (serially and in parallel); LF as a line end reads it whole.
TEST_F(InputKinds, LineFeedLineEndsAreNotedAndReadWhenAllowed) {
    const struct {
        const char* LineEnd;
        bool Noted;
    } files[] = {{"\n", true}, {"\r\n", false}, {"\r", false}};
    for (const auto& file : files) {
        const std::string bytes = Rows(file.LineEnd);
        for (const unsigned threads : {1u, 3u}) {
            // The second character tells "\r\n" from "\r", where it is the terminating null.
            SCOPED_TRACE(::testing::Message() << "line end "
                                              << (file.LineEnd[0] == '\n' ? "LF"
                                                  : file.LineEnd[1] != 0  ? "CR LF"
                                                                          : "CR")
                                              << ", threads " << threads);
            TReadOptions options;
            options.Threads = threads;
            // Small blocks make even these files span more than 50 of them (228,000 / 4096 is
            // about 55), so three threads have parts to share.
            options.BlockBytes = 4096;
            WriteFile("data.txt", bytes);
            const TReadSummary windowRule = ReadName("data.txt", options);
            EXPECT_EQ(windowRule.FirstLineHoldsLineFeed, file.Noted);
            // Under the window's rule the LF file still gives one point, not none: the first 18
            // characters of its single long line are row 0, and the rest lies beyond the columns.
            EXPECT_EQ(Data.Series1.Count(), file.Noted ? 1u : 12000u);
            options.FixedLineEnds = TLineEnds::AnyBreak;
            const TReadSummary anyBreak = ReadName("data.txt", options);
            EXPECT_EQ(anyBreak.End, TReadEnd::Whole);
            EXPECT_FALSE(anyBreak.FirstLineHoldsLineFeed);
            // The same count for CR LF shows that the pair ends one line, not two.
            EXPECT_EQ(Data.Series1.Count(), 12000u);
        }
    }
}

} // namespace
} // namespace zeltrovan::testing

// A reading takes the file as it was when it was opened, whatever another program does to it
// meanwhile, and names files the way the user gave them.
#include "FailingAllocation.h"
#include "ImportFixture.h"
#include "import/DataFile.h"
#include "import/LineReader.h"
#include "model/Failure.h"
#include "support/DeepFolder.h"

#include <climits>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace zeltrovan::testing {
namespace {

using namespace std::string_literals;

// Time in positions 1..6, value from 7 to the end of the line.
TImportBoxes RowLayout() {
    return {"1", "6", "7", "EOL", "0"};
}

std::string Row(int i) {
    char row[32];
    std::snprintf(row, sizeof row, "%6d%6d\r\n", i, 2 * i);
    return row;
}

// Rows 0, 1, 2, ... up to at least size bytes.
std::string Rows(std::size_t size) {
    std::string bytes;
    for (int i = 0; bytes.size() < size; ++i) {
        bytes += Row(i);
    }
    return bytes;
}

// The points of the rows whose line end starts within the first size bytes.
std::vector<TPointXY> PointsOfRowsWithin(const std::string& rows, std::size_t size) {
    std::vector<TPointXY> points;
    const std::size_t rowSize = Row(0).size();
    for (std::size_t i = 0; (i + 1) * rowSize - 1 <= size && (i + 1) * rowSize <= rows.size(); ++i) {
        points.push_back({static_cast<double>(i), 2.0 * static_cast<double>(i)});
    }
    return points;
}

// Runs change once, when the reading has taken its first block of the file and before it
// reads the next.
class TChangeAfterFirstBlock : public TReadProgress {
  public:
    explicit TChangeAfterFirstBlock(std::function<void()> change) : FChange(std::move(change)) {}
    bool Advance(std::uint64_t bytesRead, std::uint64_t) override {
        if (FChange) {
            ReadBeforeChange = bytesRead;
            std::exchange(FChange, nullptr)();
        }
        return true;
    }
    std::uint64_t ReadBeforeChange = 0;

  private:
    std::function<void()> FChange;
};

class FileChange : public TImportFixture {};

TEST_F(FileChange, AReadingIsASnapshotOfTheFileAsItWasOpened) {
    Boxes = RowLayout();
    // Four blocks and a bit, so that the change falls between two block reads.
    const std::string rows = Rows(4 * TLineReader::BlockSize + 100);
    const std::size_t rowSize = Row(0).size();
    const std::size_t lateRow = 3 * TLineReader::BlockSize / rowSize;
    const auto path = Folder / "data.txt";
    const auto truncateTo = [&](std::size_t size) {
        return [&, size] { std::filesystem::resize_file(path, size); };
    };
    const struct {
        const char* Name;
        std::function<void()> Change;
        // Bytes of the original file the reading can use; all of them when no failure, 0 for
        // those read before the change.
        std::size_t Usable;
        bool Fails;
    } cases[] = {
        {"appended",
         [&] { std::ofstream(path, std::ios::binary | std::ios::app) << Rows(TLineReader::BlockSize); },
         rows.size(), false},
        {"replaced by rename",
         [&] {
             std::ofstream(Folder / "new.txt", std::ios::binary) << "     1oops\r\n";
             std::filesystem::rename(Folder / "new.txt", path);
         },
         rows.size(), false},
        {"truncated inside a line", truncateTo(lateRow * rowSize + 4), lateRow * rowSize + 4, true},
        {"truncated at a line end", truncateTo(lateRow * rowSize), lateRow * rowSize, true},
        {"truncated between CR and LF", truncateTo(lateRow * rowSize - 1), lateRow * rowSize - 1, true},
        {"emptied", truncateTo(0), 0, true},
    };
    // Serial, and in parallel with windows no larger than the serial reading's blocks, so that
    // the change comes before the truncated part is read.
    const struct {
        unsigned Threads;
        std::size_t BlockBytes;
    } readings[] = {{1, 0}, {2, TLineReader::BlockSize / 16}, {4, TLineReader::BlockSize / 32}};
    for (const auto& reading : readings)
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            SCOPED_TRACE(reading.Threads);
            Data = {};
            Messages.Texts.clear();
            TChangeAfterFirstBlock hook(c.Change);
            TReadOptions options;
            options.Progress = &hook;
            options.Threads = reading.Threads;
            options.BlockBytes = reading.BlockBytes;
            try {
                const TReadSummary summary = ReadWith(rows, options);
                EXPECT_FALSE(c.Fails) << "no failure";
                EXPECT_EQ(summary.End, TReadEnd::Whole);
            } catch (const TFileChangedError& failure) {
                EXPECT_TRUE(c.Fails) << failure.what();
                EXPECT_NE(std::string(failure.what()).find("\"data.txt\" changed while it was read"),
                          std::string::npos)
                    << failure.what();
            }
            // What was read before the failure stays; the torn line is not added.
            EXPECT_EQ(Points(), PointsOfRowsWithin(rows, c.Usable != 0 ? c.Usable : hook.ReadBeforeChange));
            EXPECT_TRUE(Messages.Texts.empty());
        }
}

TEST_F(FileChange, PathsLongerThanTheSystemLimitOpen) {
    const TDeepFolder deep(Folder);
    const std::string relative = TDeepFolder::RelativeFile();
    ASSERT_GT((Folder / relative).string().size(), static_cast<std::size_t>(PATH_MAX));
    const std::vector<TPointXY> expected{{0.5, 12.5}};
    ASSERT_TRUE(CheckPositionSettings(Data.State, Boxes, Messages));

    // Named as given, as the batch tool names it.
    Data.State.DataFileName = relative;
    ProcessDataFile(Data, Boxes, '.', Messages);
    EXPECT_EQ(Points(), expected);
    Data.State.DataFileName = (Folder / relative).string();
    ProcessDataFile(Data, Boxes, '.', Messages);
    EXPECT_EQ(Points(), expected);

    // A missing file deep down fails with the system's reason, not the length.
    Data.State.DataFileName = relative + ".missing";
    try {
        ProcessDataFile(Data, Boxes, '.', Messages);
        FAIL() << "no failure";
    } catch (const TFileError& failure) {
        EXPECT_NE(std::string(failure.what()).find("No such file or directory"), std::string::npos);
    }
    EXPECT_TRUE(Messages.Texts.empty());
}

// A one-byte first line in a large file asks for a series as large as the file; where that
// cannot be had the reading goes on growing the series.
TEST_F(FileChange, APreSizeThatCannotBeHadFallsBackToGrowth) {
    Boxes = {"1", "EOL", "1", "EOL", "0"};
    std::string bytes = "1\r\n";
    for (int i = 2; i <= 40; ++i) {
        bytes += std::to_string(i) + "\r\n";
    }
    bytes += "41" + std::string(4 << 20, ' ') + "\r\n";
    std::size_t failures = 0;
    {
        // Far below the estimate of about 700,000 points, far above what 41 points need.
        const TFailingAllocation failing(1 << 20);
        const TReadSummary summary = ReadWith(bytes, {});
        failures = TFailingAllocation::Failures();
        EXPECT_EQ(summary.End, TReadEnd::Whole);
    }
    EXPECT_GT(failures, 0u) << "the reservation was never refused";
    ASSERT_EQ(Data.Series1.Count(), 41u);
    EXPECT_EQ(Data.Series1.X(40), 41);
    EXPECT_TRUE(Messages.Texts.empty());
}

} // namespace
} // namespace zeltrovan::testing

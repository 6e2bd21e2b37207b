// Large and hostile data files through the whole process-file action: each ends in a message
// or a described failure, and what was read before a bad line stays, in x order.
#include "import/ImportFixture.h"
#include "model/Failure.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>

namespace zeltrovan::testing {
namespace {

class ImportStress : public TImportFixture {
  protected:
    void ExpectAscending() const {
        const auto x = Data.Series1.XValues();
        EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
    }
};

// One row of the default layout: time in 1..9, function in 11..18.
std::string Row(double time, double value) {
    char row[32];
    std::snprintf(row, sizeof row, "%9.3f %8.3f\r\n", time, value);
    return row;
}

TEST_F(ImportStress, ALineOf256MegabytesIsReadWhole) {
    std::string bytes = "      0.5     12.5";
    bytes.append(std::size_t{256} << 20, ' ');
    Boxes.Edit6 = "EOL";
    Read(bytes);
    EXPECT_EQ(Points(), (std::vector<TPointXY>{{0.5, 12.5}}));
    EXPECT_TRUE(Messages.Texts.empty());
    EXPECT_EQ(Data.State.FuncTo, static_cast<std::int32_t>(bytes.size()));
}

// Peak resident memory since the last call, which then starts a new count at the memory
// resident at that moment.
std::uint64_t ResidentPeakBytesSinceLastCall() {
    std::uint64_t peak = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            peak = std::stoull(line.substr(6)) * 1024;
        }
    }
    std::ofstream("/proc/self/clear_refs") << "5";
    return peak;
}

std::uint64_t ResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stoull(line.substr(6)) * 1024;
        }
    }
    return 0;
}

// A line of a gigabyte without a line end is held once while it is read, in one buffer that
// grows without copying what it holds.
TEST_F(ImportStress, AGigabyteLineCostsAboutItsOwnSize) {
    constexpr std::size_t lineBytes = std::size_t{1} << 30;
    {
        std::ofstream file(Folder / "giant.txt", std::ios::binary);
        const std::string head = "      0.5     12.5";
        file << head;
        const std::string spaces(1 << 20, ' ');
        for (std::size_t written = head.size(); written < lineBytes; written += spaces.size()) {
            file.write(spaces.data(),
                       static_cast<std::streamsize>(std::min(spaces.size(), lineBytes - written)));
        }
    }
    Boxes.Edit6 = "EOL";
    ASSERT_NE(std::ifstream("/proc/self/clear_refs").is_open(), false);
    (void)ResidentPeakBytesSinceLastCall();
    const std::uint64_t before = ResidentBytes();
    Data.State.DataFileName = "giant.txt";
    Button1Click(Data, Boxes, '.', Messages);
    const std::uint64_t peak = ResidentPeakBytesSinceLastCall();
    std::filesystem::remove(Folder / "giant.txt");
    EXPECT_EQ(Points(), (std::vector<TPointXY>{{0.5, 12.5}}));
    EXPECT_TRUE(Messages.Texts.empty());
    EXPECT_EQ(Data.State.FuncTo, static_cast<std::int32_t>(lineBytes));
    const double growth = static_cast<double>(peak - before);
    RecordProperty("PeakGrowthMB", std::to_string(growth / (1 << 20)));
    std::printf("peak growth reading a %zu-byte line: %.1f MB\n", lineBytes, growth / (1 << 20));
    EXPECT_LT(growth, 1.3 * static_cast<double>(lineBytes));
}

TEST_F(ImportStress, TenMillionLines) {
    constexpr std::size_t lines = 10'000'000;
    // Rows of a thousand distinct lines, repeated with a growing whole-second part.
    std::string bytes;
    bytes.reserve(lines * 19);
    for (std::size_t second = 0; second < lines / 1000; ++second) {
        for (std::size_t milli = 0; milli < 1000; ++milli) {
            char row[24];
            std::snprintf(row, sizeof row, "%5zu.%03zu %8zu\r\n", second, milli, milli);
            bytes += row;
        }
    }
    Read(bytes);
    ASSERT_EQ(Data.Series1.Count(), lines);
    EXPECT_TRUE(Messages.Texts.empty());
    EXPECT_EQ(Data.Series1.X(lines - 1), 9999.999);
    EXPECT_EQ(Data.Series1.Y(lines - 1), 999.0);
}

TEST_F(ImportStress, RandomBytesEndInAMessageOrAFailure) {
    std::mt19937_64 random(20261222);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 4096, '\0');
        for (char& byte : bytes) {
            // Mostly digits, spaces and line ends, so that some lines convert.
            const auto pick = random() % 16;
            byte = pick < 10    ? static_cast<char>('0' + pick)
                   : pick < 12  ? ' '
                   : pick == 12 ? '\r'
                   : pick == 13 ? '.'
                                : static_cast<char>(random());
        }
        Messages.Texts.clear();
        try {
            Read(bytes);
        } catch (const TFailure& failure) {
            ADD_FAILURE() << "round " << round << ": " << failure.what();
        }
        EXPECT_LE(Messages.Texts.size(), 1u);
        ExpectAscending();
    }
}

TEST_F(ImportStress, ControlBytesAtEveryPosition) {
    const std::string file = Row(1, 10) + Row(2, 20) + Row(3, 30);
    for (std::size_t at = 0; at < file.size(); ++at) {
        // Byte 26 ends the file where it stands: the reading equals that of the bytes before it.
        std::string cut = file;
        cut[at] = 26;
        Read(file.substr(0, at));
        const auto expectedPoints = Points();
        const auto expectedMessages = Messages.Texts;
        Messages.Texts.clear();
        Read(cut);
        EXPECT_EQ(Points(), expectedPoints) << "byte 26 at " << at;
        EXPECT_EQ(Messages.Texts, expectedMessages) << "byte 26 at " << at;
        Messages.Texts.clear();

        // A NUL ends the field it stands in; the line either still converts or gives M5.
        std::string nul = file;
        nul[at] = '\0';
        Read(nul);
        EXPECT_LE(Messages.Texts.size(), 1u) << "NUL at " << at;
        if (!Messages.Texts.empty()) {
            EXPECT_EQ(Messages.Texts.front(), M5) << "NUL at " << at;
        }
        ExpectAscending();
        Messages.Texts.clear();
    }
}

TEST_F(ImportStress, AFileRemovedAfterItWasChosenFailsWithItsName) {
    const auto path = WriteFile("gone.txt", Row(1, 10) + Row(2, 20));
    Read(Row(5, 50) + Row(6, 60));
    std::filesystem::remove(path);
    try {
        Data.State.DataFileName = path.string();
        Button1Click(Data, Boxes, '.', Messages);
        FAIL() << "the open did not fail";
    } catch (const TFileError& failure) {
        EXPECT_NE(std::string(failure.what()).find("gone.txt"), std::string::npos) << failure.what();
    }
    // The series held data, so it was cleared before the open.
    EXPECT_EQ(Data.Series1.Count(), 0u);
}

TEST_F(ImportStress, AFileTruncatedInsideALineKeepsTheLinesBefore) {
    const std::string whole = Row(1, 10) + Row(2, 20) + Row(3, 30);
    // Cut inside the third line's time field, which then holds spaces only.
    const std::size_t thirdLine = 2 * Row(1, 10).size();
    Read(whole.substr(0, thirdLine + 4));
    EXPECT_EQ(Points(), (std::vector<TPointXY>{{1, 10}, {2, 20}}));
    ASSERT_EQ(Messages.Texts.size(), 1u);
    EXPECT_EQ(Messages.Texts.front(), M5);
}

} // namespace
} // namespace zeltrovan::testing

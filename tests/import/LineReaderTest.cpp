#include "import/LineReader.h"

#include "ImportFixture.h"
#include "import/DataFile.h"

#include <algorithm>
#include <array>
#include <random>
#include <string>

namespace zeltrovan::testing {
namespace {

// The line rules applied literally to the whole text at once.
std::vector<std::string> LinesByTheRules(std::string bytes, TLineEnds ends) {
    bytes = bytes.substr(0, bytes.find('\x1a'));
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t cr = bytes.find_first_of(ends == TLineEnds::CarriageReturn ? "\r" : "\r\n", at);
        if (cr == std::string::npos) {
            lines.push_back(bytes.substr(at));
            break;
        }
        lines.push_back(bytes.substr(at, cr - at));
        at = cr + 1;
        if (bytes[cr] == '\r' && at < bytes.size() && bytes[at] == '\n') {
            ++at;
        }
    }
    return lines;
}

class LineReader : public TImportFixture {};

// Random texts up to a few blocks long, rich in line ends, lone LFs, NULs and long runs, so
// that lines, CR LF pairs and byte 26 fall on and across block boundaries.
TEST_F(LineReader, SplitsLikeTheRulesAppliedToTheWholeText) {
    std::mt19937 random(26);
    const char alphabet[] = {'\r', '\n', 'a', '7', ' ', '\0', '\xff'};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const std::size_t size =
            std::uniform_int_distribution<std::size_t>(0, 3 * TLineReader::BlockSize)(random);
        std::string bytes;
        while (bytes.size() < size) {
            const char c = alphabet[random() % std::size(alphabet)];
            // Runs of one byte make both very long lines and long chains of line ends.
            const std::size_t run = random() % 4 == 0 ? random() % 9000 : 1;
            bytes.append(run, c);
        }
        // Line ends cut in two by a block boundary are the rare case a random text misses.
        for (std::size_t boundary = TLineReader::BlockSize; boundary < bytes.size();
             boundary += TLineReader::BlockSize) {
            bytes[boundary - 1] = alphabet[random() % 3];
            bytes[boundary] = alphabet[random() % 3];
        }
        if (round % 3 == 0 && !bytes.empty()) {
            bytes[random() % bytes.size()] = '\x1a';
        }
        WriteFile("lines.txt", bytes);
        for (const TLineEnds ends : {TLineEnds::CarriageReturn, TLineEnds::AnyBreak}) {
            SCOPED_TRACE(ends == TLineEnds::CarriageReturn ? "CR ends lines" : "CR, LF and CR LF end lines");
            TDataFile file("lines.txt");
            TLineReader reader(file, ends);
            std::vector<std::string> lines;
            while (!reader.AtEnd()) {
                lines.emplace_back(reader.NextLine());
            }
            const auto expected = LinesByTheRules(bytes, ends);
            ASSERT_EQ(lines.size(), expected.size());
            for (std::size_t i = 0; i < lines.size(); ++i) {
                ASSERT_EQ(lines[i], expected[i]) << "line " << i;
            }
            // Past the end every line is empty.
            EXPECT_EQ(reader.NextLine(), "");
            EXPECT_TRUE(reader.AtEnd());

            // Keeping only the first bytes of each line gives at least those of every line,
            // and the same lines.
            const std::size_t kept = std::array<std::size_t, 4>{0, 1, 19, 70'000}[random() % 4];
            SCOPED_TRACE("kept " + std::to_string(kept));
            TDataFile again("lines.txt");
            TLineReader cut(again, ends);
            cut.KeepLineBytes(kept);
            for (const std::string& whole : expected) {
                ASSERT_FALSE(cut.AtEnd());
                const std::string_view line = cut.NextLine();
                ASSERT_EQ(line, std::string_view(whole).substr(0, line.size()));
                ASSERT_GE(line.size(), std::min(kept, whole.size()));
            }
            EXPECT_TRUE(cut.AtEnd());
        }
    }
}

} // namespace
} // namespace zeltrovan::testing

#include "ImportFixture.h"

#include <algorithm>
#include <random>

namespace zeltrovan::testing {
namespace {

class BadInput : public TImportFixture {};

// Any bytes under any accepted settings end in at most one message box (M4 or M5) or in
// nothing, with the points read so far kept in order. Meant to run under the sanitizers too.
TEST_F(BadInput, AnyBytesEndInAMessageOrInNothing) {
    std::mt19937 random(1251);
    const char alphabet[] = {'0', '1',  '9',  ' ',    ' ',  '.',  ',',    '-',    '+', 'e',
                             'E', '\r', '\n', '\x1a', '\0', '\t', '\x80', '\xff', 'x'};
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        std::string bytes(random() % 300, ' ');
        for (char& c : bytes) {
            c = alphabet[random() % std::size(alphabet)];
        }
        const auto position = [&] { return std::to_string(1 + random() % 12); };
        Boxes = {position(), random() % 4 == 0 ? "eol" : position(), position(),
                 random() % 4 == 0 ? "EOL" : position(), std::to_string(static_cast<int>(random() % 5) - 1)};
        Data = {};
        Messages.Texts.clear();
        Read(bytes, random() % 2 == 0 ? '.' : ',');

        ASSERT_LE(Messages.Texts.size(), 3u);
        const auto xs = Data.Series1.XValues();
        EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
        if (Messages.Texts.empty() || Messages.Texts.back() == M5) {
            continue;
        }
        // Settings complaints, or M4 after at least two points.
        const auto& last = Messages.Texts.back();
        if (last.rfind("Значение времени ", 0) == 0) {
            EXPECT_GE(Data.Series1.Count(), 2u);
            EXPECT_EQ(Messages.Texts.size(), 1u);
        } else {
            EXPECT_TRUE(last == M1 || last == M2 || last == M3) << last;
        }
    }
}

} // namespace
} // namespace zeltrovan::testing

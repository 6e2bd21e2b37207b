/*
 * Checks CutField as a 1-based, inclusive cut: From..To stops at the line's end, while a start
 * below 1, a start past the end or a backward range gives an empty field.
 */
#include "import/FieldCut.h"

#include <gtest/gtest.h>
#include <limits>

namespace zeltrovan {
namespace {

struct TCut {
    std::string_view Line;
    std::int32_t From;
    std::int32_t To;
    std::string_view Expected;
};

TEST(CutField, FollowsTheSubstringRulesForAnyPositions) {
    constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();
    // For least..most the difference To - From does not fit in 32 bits, so a length computed that
    // way would overflow.
    const TCut cases[] = {
        {"abcdef", 1, 3, "abc"},       {"abcdef", 6, 6, "f"},    {"abcdef", 4, 10, "def"},
        {"abcdef", 1, most, "abcdef"}, {"abcdef", 7, 9, ""},     {"abcdef", 3, 2, ""},
        {"abcdef", 3, 1, ""},          {"abcdef", 0, 3, ""},     {"abcdef", least, most, ""},
        {"abcdef", most, most, ""},    {"abcdef", 2, least, ""}, {"", 1, 9, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << ".." << c.To << " of \"" << c.Line << "\"");
        const std::string_view cut = CutField(c.Line, c.From, c.To);
        EXPECT_EQ(cut, c.Expected);
        // A non-empty field is a view into the line itself, as the time-order message quotes it.
        if (!cut.empty()) {
            // An equal text stored elsewhere would pass the comparison above but fail here.
            EXPECT_EQ(cut.data(), c.Line.data() + (c.From - 1));
        }
    }
}

} // namespace
} // namespace zeltrovan

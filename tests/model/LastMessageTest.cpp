/*
 * Checks that TLastMessage holds the newest message in Last, whether or not a sink follows it to
 * receive each one in turn.
 */
#include "model/MessageSink.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

namespace zeltrovan {
namespace {

TEST(LastMessage, KeepsTheLastAndPassesEveryOneOn) {
    testing::TRecordingSink next;
    TLastMessage shown(next);
    EXPECT_EQ(shown.Last, "");
    shown.ShowMessage("first");
    // The line breaks must arrive unchanged in both places.
    shown.ShowMessage("second\n\rline");
    EXPECT_EQ(shown.Last, "second\n\rline");
    EXPECT_EQ(next.Texts, (std::vector<std::string>{"first", "second\n\rline"}));
}

TEST(LastMessage, KeepsTheLastWithNoSinkAfterIt) {
    TLastMessage shown;
    shown.ShowMessage("first");
    shown.ShowMessage("second");
    EXPECT_EQ(shown.Last, "second");
}

} // namespace
} // namespace zeltrovan

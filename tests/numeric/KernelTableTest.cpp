#include "numeric/KernelTable.h"

#include <gtest/gtest.h>

namespace zeltrovan {
namespace {

bool NeverRuns() noexcept {
    return false;
}

TEST(KernelTables, ARowThatDoesNotRunIsPassedOver) {
    using TLoop = int;
    const TKernel<TLoop> rows[] = {
        {"first", NeverRuns, 1}, {"second", RunsEverywhere, 2}, {"third", NeverRuns, 3}};
    EXPECT_EQ(BestKernel<TLoop>(rows).Run, 2);
    // A table whose rows all fail their checks still has its first.
    const TKernel<TLoop> none[] = {{"first", NeverRuns, 1}, {"second", NeverRuns, 2}};
    EXPECT_EQ(BestKernel<TLoop>(none).Run, 1);
}

} // namespace
} // namespace zeltrovan

/*
 * Checks how a kernel is picked from a table ordered from narrowest to widest: the last row whose
 * Runs() holds wins, and the first row is the fallback. The helper applies this to the real scan
 * table on the processor at hand; made-up rows cover cases it may not show.
 */
#include "analysis/KernelTable.h"

#include "analysis/ScanKernelTable.h"

#include <gtest/gtest.h>

namespace zeltrovan {
namespace {

template <class TLoop>
void ExpectTheWidestThatRunsIsTaken(std::span<const TKernel<TLoop>> kernels, const TKernel<TLoop>& best) {
    ASSERT_FALSE(kernels.empty());
    EXPECT_TRUE(kernels.front().Runs());
    const TKernel<TLoop>* widest = nullptr;
    for (const TKernel<TLoop>& kernel : kernels) {
        if (kernel.Runs()) {
            widest = &kernel;
        }
    }
    // Compares addresses, so the chosen kernel must be the table's own row and not a copy.
    EXPECT_EQ(&best, widest) << best.Name;
    for (std::size_t a = 0; a < kernels.size(); ++a) {
        for (std::size_t b = a + 1; b < kernels.size(); ++b) {
            EXPECT_NE(kernels[a].Name, kernels[b].Name);
            EXPECT_NE(kernels[a].Run, kernels[b].Run) << kernels[a].Name;
        }
    }
}

TEST(KernelTables, EachDispatchTakesTheWidestKernelThatRuns) {
    ExpectTheWidestThatRunsIsTaken(ScanKernels(), BestScanKernel());
}

bool NeverRuns() noexcept {
    return false;
}

TEST(KernelTables, ARowThatDoesNotRunIsPassedOver) {
    using TLoop = int;
    // With int as the loop type, Run is just a number that tells which row was taken.
    const TKernel<TLoop> rows[] = {
        {"first", NeverRuns, 1}, {"second", RunsEverywhere, 2}, {"third", NeverRuns, 3}};
    EXPECT_EQ(BestKernel<TLoop>(rows).Run, 2);
    // A table whose rows all fail their checks still has its first.
    const TKernel<TLoop> none[] = {{"first", NeverRuns, 1}, {"second", NeverRuns, 2}};
    EXPECT_EQ(BestKernel<TLoop>(none).Run, 1);
}

} // namespace
} // namespace zeltrovan

/*
 * Checks that BestScanKernel picks, from the ScanKernels table, the widest kernel that runs here.
 */
#include "analysis/ScanKernelTable.h"

#include "numeric/KernelTableChecks.h"

#include <gtest/gtest.h>

namespace zeltrovan {
namespace {

TEST(KernelTables, TheScanTakesTheWidestKernelThatRuns) {
    testing::ExpectTheWidestThatRunsIsTaken(ScanKernels(), BestScanKernel());
}

} // namespace
} // namespace zeltrovan

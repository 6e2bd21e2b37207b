/*
 * Checks the chosen NUFFT kernel against the kernel table, going by which kernels run here.
 */
#include "nufft/NufftKernels.h"
#include "numeric/KernelTableChecks.h"

#include <gtest/gtest.h>

namespace zeltrovan {
namespace {

TEST(KernelTables, TheTransformTakesTheWidestKernelThatRuns) {
    testing::ExpectTheWidestThatRunsIsTaken(NufftKernels(), BestNufftKernel());
}

} // namespace
} // namespace zeltrovan

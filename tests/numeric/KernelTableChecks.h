#pragma once

#include "numeric/KernelTable.h"

#include <gtest/gtest.h>

namespace zeltrovan::testing {

// What every kernel table promises: its first row runs on every processor, its rows are told
// apart by name and loop, and its dispatch took the last row that runs.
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
    EXPECT_EQ(&best, widest) << best.Name;
    for (std::size_t a = 0; a < kernels.size(); ++a) {
        for (std::size_t b = a + 1; b < kernels.size(); ++b) {
            EXPECT_NE(kernels[a].Name, kernels[b].Name);
            EXPECT_NE(kernels[a].Run, kernels[b].Run) << kernels[a].Name;
        }
    }
}

} // namespace zeltrovan::testing

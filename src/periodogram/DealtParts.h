#pragma once

#include "model/Parallel.h"

#include <algorithm>
#include <cstddef>

namespace zeltrovan {

// Runs part(first, last) over blocks of `block` neighbouring items of [0, count), the blocks
// dealt out to `jobs` jobs in turn through RunJobs: items whose cost drifts along the range (a
// fold's with its period) share it evenly, and each block's results fill cache lines of one
// job alone. Which job takes a block never changes an item's result.
template <class TPart>
void ForEachDealt(std::size_t count, unsigned jobs, std::size_t block, const TPart& part) {
    RunJobs(jobs, [&](unsigned job) {
        for (std::size_t first = job * block; first < count; first += jobs * block) {
            part(first, std::min(first + block, count));
        }
    });
}

} // namespace zeltrovan

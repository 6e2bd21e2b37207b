#pragma once

#include "batch/BatchOptions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeltrovan::batch {

// What a run may take: the CPUs the process may run on and the bytes it may use.
struct TMachine {
    unsigned Cpus = 1;
    std::uint64_t UsableBytes = 0;
};

// This process's machine now (UsableCpuCount, UsableMemoryBytes).
TMachine UsableMachine();

// How a run of files goes on a machine, fixed before any file is read. Problem is set (and
// the rest not to be used) when the run cannot start: a wide scan whose periods alone would
// not fit in the usable memory.
struct TRunPlan {
    std::string Problem;
    unsigned Jobs = 1;           // files in flight: --jobs, or the CPUs, fewer where memory is short
    std::uint64_t FileBytes = 0; // one file's chain: its scan and its reading (of the largest file)
    unsigned Threads = 1;        // threads one file's chain may take
};

// The plan of zeltrovan-batch and of the Python module alike, for the options, a wide scan of
// scanPeriods periods (0: none) and the files, whose sizes are looked at but never read. With
// no file (a function already in memory) the chain takes every CPU.
TRunPlan PlanRun(const TBatchOptions& options, std::size_t scanPeriods, const std::vector<std::string>& files,
                 const TMachine& machine);

} // namespace zeltrovan::batch

#pragma once

#include "batch/BatchOptions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeltrovan::batch {

// What a run may take: the CPUs the process may run on, the bytes it may use and the file
// descriptors it may still open (0: no limit known). Under an address-space limit (ulimit -v)
// also the part of it not mapped yet (nor by the shared malloc arenas), and what each thread
// started maps of it besides its work: its stack (AddressRoom 0: no such limit).
struct TMachine {
    unsigned Cpus = 1;
    std::uint64_t UsableBytes = 0;
    std::uint64_t FreeDescriptors = 0;
    std::uint64_t AddressRoom = 0;
    std::uint64_t ThreadAddressBytes = 0;
};

// Descriptors a file in flight holds at once (its data file, and a pipe end or two where a
// stream is read), and those the run itself keeps besides (the output, its journal, the list,
// a folder looked through).
inline constexpr std::uint64_t DescriptorsPerJob = 2;
inline constexpr std::uint64_t DescriptorsOfTheRun = 4;

// This process's machine now (UsableCpuCount, UsableMemoryBytes, the open-file limit less
// the descriptors open now, the address-space limit less the process's mappings now).
TMachine UsableMachine();

// How a run of files goes on a machine, fixed before any file is read. Problem is set (and
// the rest not to be used) when the run cannot start: a wide scan whose periods alone would
// not fit in the usable memory.
struct TRunPlan {
    std::string Problem;
    // Files in flight: --jobs, or the CPUs, fewer where memory or address space is short;
    // never more than the free descriptors let open at once.
    unsigned Jobs = 1;
    std::uint64_t FileBytes = 0; // one file's chain: its scan and its reading (of the largest file)
    // Threads one file's chain may take: its share of the CPUs, fewer where their stacks and
    // arenas would not fit in the address space left.
    unsigned Threads = 1;
};

// The plan of zeltrovan-batch and of the Python module alike, for the options, a wide scan of
// scanPeriods periods (0: none) and the files, whose sizes are looked at but never read. With
// no file (a function already in memory) the chain takes every CPU.
TRunPlan PlanRun(const TBatchOptions& options, std::size_t scanPeriods, const std::vector<std::string>& files,
                 const TMachine& machine);

} // namespace zeltrovan::batch

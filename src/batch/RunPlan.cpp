#include "batch/RunPlan.h"

#include "batch/BatchTexts.h"
#include "batch/ScanBytes.h"
#include "model/Parallel.h"
#include "model/UsableCpus.h"
#include "model/UsableMemory.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace zeltrovan::batch {

namespace {

// The bytes a reading of the file takes in: its size, or for a gzip file the size its last
// member says it inflates to (modulo 2^32, as gzip keeps it), when that is more.
std::uint64_t ReadBytes(const std::string& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        return 0;
    }
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 4> magic{};
    constexpr std::uintmax_t Smallest = 18; // header and trailer of an empty member
    if (size < Smallest || !in.read(reinterpret_cast<char*>(magic.data()), 2) || magic[0] != 0x1f ||
        magic[1] != 0x8b || !in.seekg(static_cast<std::streamoff>(size - 4)) ||
        !in.read(reinterpret_cast<char*>(magic.data()), 4)) {
        return size;
    }
    const std::uint64_t inflated = std::uint64_t{magic[0]} | (std::uint64_t{magic[1]} << 8) |
                                   (std::uint64_t{magic[2]} << 16) | (std::uint64_t{magic[3]} << 24);
    return std::max<std::uint64_t>(size, inflated);
}

// Bytes one file's chain takes for its series and reading, from the largest of the files'
// sizes (inflated, for gzip): about 8 times a file's bytes (measured 128 MB for 10^6 lines of
// 19 bytes).
std::uint64_t FileChainBytes(const std::vector<std::string>& files) {
    std::uint64_t largest = 0;
    for (const std::string& file : files) {
        largest = std::max(largest, ReadBytes(file));
    }
    return 8 * largest;
}

// Files in flight by default: the CPUs, fewer where that many files' needs would not fit in
// the usable memory, at least 1.
unsigned DefaultJobs(unsigned cpus, std::uint64_t usable, std::uint64_t perFile) noexcept {
    if (perFile == 0) {
        return cpus;
    }
    return static_cast<unsigned>(std::clamp<std::uint64_t>(usable / perFile, 1, cpus));
}

// The files in flight share the CPUs: fewer files than CPUs each get their part for the
// reading and the scan, so that k big files take about k times one.
unsigned ThreadsPerFile(unsigned jobs, std::size_t files, unsigned cpus) noexcept {
    const std::size_t inFlight = std::clamp<std::size_t>(files, 1, jobs);
    return std::max(1u, static_cast<unsigned>(cpus / inFlight));
}

// Under an address-space limit each thread's stack counts. The files in flight are fewer
// (where --jobs does not set them) and their threads fewer until the work and stacks of all
// fit in the room left.
void FitAddressSpace(TRunPlan& plan, std::size_t files, const TMachine& machine, bool jobsGiven) {
    const std::uint64_t perThread = std::max<std::uint64_t>(machine.ThreadAddressBytes, 1);
    if (!jobsGiven) {
        const std::uint64_t fit = machine.AddressRoom / (plan.FileBytes + perThread);
        plan.Jobs = static_cast<unsigned>(std::clamp<std::uint64_t>(fit, 1, plan.Jobs));
    }
    const std::uint64_t inFlight = std::clamp<std::uint64_t>(files, 1, plan.Jobs);
    const std::uint64_t share = machine.AddressRoom / inFlight;
    const std::uint64_t threads = share > plan.FileBytes ? (share - plan.FileBytes) / perThread : 1;
    plan.Threads = static_cast<unsigned>(std::clamp<std::uint64_t>(threads, 1, plan.Threads));
}

// The heap an arena maps whole at once: twice malloc's largest mmap threshold (64 MiB on a
// 64-bit system).
constexpr std::uint64_t ArenaHeap = 2 * 4 * 1024 * 1024 * sizeof(long);

// The bytes a thread started now maps: the stack glibc gives it by default (that of ulimit -s).
std::uint64_t ThreadAddressBytes() {
    std::size_t stack = 8 * 1024 * 1024;
    pthread_attr_t defaults;
    if (::pthread_getattr_default_np(&defaults) == 0) {
        ::pthread_attr_getstacksize(&defaults, &stack);
        ::pthread_attr_destroy(&defaults);
    }
    return stack;
}

// The address-space limit less what the process has mapped now (its size in /proc/self/statm)
// and the heaps of the arenas its threads share under such a limit; 0 where there is none.
std::uint64_t AddressRoom() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return 0;
    }
    std::uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const std::uint64_t mapped =
        pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) + LimitedArenas * ArenaHeap;
    return limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 1;
}

} // namespace

TMachine UsableMachine() {
    TMachine machine{UsableCpuCount(), UsableMemoryBytes()};
    machine.AddressRoom = AddressRoom();
    machine.ThreadAddressBytes = ThreadAddressBytes();
    struct rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) {
        return machine;
    }
    std::error_code error;
    std::uint64_t open = 0;
    for (auto entry = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        ++open;
    }
    // The listing held one of them while it was read.
    open = open > 0 ? open - 1 : 0;
    machine.FreeDescriptors = files.rlim_cur > open ? files.rlim_cur - open : 1;
    return machine;
}

TRunPlan PlanRun(const TBatchOptions& options, std::size_t scanPeriods, const std::vector<std::string>& files,
                 const TMachine& machine) {
    TRunPlan plan;
    const std::uint64_t scanBytes = ScanBytes(options, scanPeriods);
    if (scanBytes > machine.UsableBytes) {
        plan.Problem = texts::ScanNeedsMemory(scanBytes, machine.UsableBytes);
        return plan;
    }
    const unsigned cpus = std::max(machine.Cpus, 1u);
    plan.FileBytes = scanBytes + FileChainBytes(files);
    plan.Jobs = options.Jobs != 0 ? options.Jobs : DefaultJobs(cpus, machine.UsableBytes, plan.FileBytes);
    if (machine.FreeDescriptors != 0) {
        const std::uint64_t free =
            machine.FreeDescriptors > DescriptorsOfTheRun ? machine.FreeDescriptors - DescriptorsOfTheRun : 0;
        plan.Jobs = static_cast<unsigned>(std::clamp<std::uint64_t>(free / DescriptorsPerJob, 1, plan.Jobs));
    }
    plan.Threads = ThreadsPerFile(plan.Jobs, files.size(), cpus);
    if (machine.AddressRoom != 0) {
        FitAddressSpace(plan, files.size(), machine, options.Jobs != 0);
    }
    return plan;
}

} // namespace zeltrovan::batch

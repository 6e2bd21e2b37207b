#include "model/UsableCpus.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace zeltrovan {

namespace {

unsigned AffinityCount() noexcept {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
#endif
    return 0;
}

bool ReadFirstLine(const char* path, char* text, std::size_t size) noexcept {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        return false;
    }
    const bool read = std::fgets(text, static_cast<int>(size), file) != nullptr;
    std::fclose(file);
    return read;
}

// The quota as cgroup v2's cpu.max gives it, or cgroup v1's two files written the same way,
// or an empty text. Inside a container the process's own group is mounted there.
void ReadCpuMax(char* text, std::size_t size) noexcept {
    if (ReadFirstLine("/sys/fs/cgroup/cpu.max", text, size)) {
        return;
    }
    char quota[32];
    char period[32];
    if (ReadFirstLine("/sys/fs/cgroup/cpu/cpu.cfs_quota_us", quota, sizeof quota) &&
        ReadFirstLine("/sys/fs/cgroup/cpu/cpu.cfs_period_us", period, sizeof period)) {
        std::snprintf(text, size, "%lld %lld", std::atoll(quota), std::atoll(period));
        return;
    }
    text[0] = '\0';
}

// The whole number that is all of text, or 0.
unsigned WholeCount(const char* text) noexcept {
    if (text == nullptr) {
        return 0;
    }
    unsigned count = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, count);
    return error == std::errc{} && stop == end ? count : 0;
}

} // namespace

unsigned UsableCpuCount(unsigned affinityCount, const char* cpuMax, const char* cpusPerTask) noexcept {
    unsigned count = affinityCount != 0 ? affinityCount : std::thread::hardware_concurrency();
    if (count == 0) {
        count = 1;
    }
    char* end = nullptr;
    const long long quota = std::strtoll(cpuMax, &end, 10);
    if (end != cpuMax && quota > 0) {
        const long long period = std::strtoll(end, nullptr, 10);
        if (period > 0) {
            // A quota of 1.5 CPUs keeps two threads busy part of the time: round up.
            const long long allowed = (quota + period - 1) / period;
            if (allowed < static_cast<long long>(count)) {
                count = static_cast<unsigned>(allowed);
            }
        }
    }
    const unsigned perTask = WholeCount(cpusPerTask);
    if (perTask != 0 && perTask < count) {
        count = perTask;
    }
    return count;
}

// Slurm's share is read here rather than by the program's main, so that every pool of threads
// keeps to it, not only the batch tool's files at once.
unsigned UsableCpuCount() noexcept {
    char cpuMax[64];
    ReadCpuMax(cpuMax, sizeof cpuMax);
    return UsableCpuCount(AffinityCount(), cpuMax, std::getenv("SLURM_CPUS_PER_TASK"));
}

} // namespace zeltrovan

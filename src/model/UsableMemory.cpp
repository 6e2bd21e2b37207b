/*
 * Estimates how many bytes the process may still take, as the smallest of the limits that can be
 * read. The overload without arguments reads the system and cgroup texts into stack buffers, hands
 * them to the parsing overload, then applies the address-space limit. A source that is unreadable
 * or unlimited counts as the largest value, so it does not lower the result.
 */
#include "model/UsableMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace zeltrovan {

namespace {

constexpr std::uint64_t Unknown = std::numeric_limits<std::uint64_t>::max();

// The whole file's text, cut at size - 1 bytes; empty when it cannot be read.
void ReadText(const char* path, char* text, std::size_t size) noexcept {
    text[0] = '\0';
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        return;
    }
    const std::size_t read = std::fread(text, 1, size - 1, file);
    text[read] = '\0';
    std::fclose(file);
}

// A whole number of bytes at the text's start, or Unknown.
std::uint64_t Bytes(const char* text) noexcept {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // No digits leave end at text, so an empty text and cgroup's "max" both come out as Unknown.
    return end == text ? Unknown : static_cast<std::uint64_t>(value);
}

} // namespace

std::uint64_t UsableMemoryBytes(const char* meminfo, const char* memoryMax,
                                const char* memoryCurrent) noexcept {
    std::uint64_t usable = Unknown;
    if (const char* line = std::strstr(meminfo, "MemAvailable:")) {
        const std::uint64_t kibibytes = Bytes(line + std::strlen("MemAvailable:"));
        if (kibibytes != Unknown) {
            usable = kibibytes * 1024;
        }
    }
    const std::uint64_t most = Bytes(memoryMax);
    if (most != Unknown) {
        const std::uint64_t current = Bytes(memoryCurrent);
        // Usage at or above the limit gives 0, as the unsigned difference would wrap: with a limit
        // of 1000 bytes, 300 in use leave 700 and 1200 leave 0. An unknown usage leaves the whole
        // limit.
        const std::uint64_t room = current == Unknown ? most : current < most ? most - current : 0;
        usable = std::min(usable, room);
    }
    return usable;
}

std::uint64_t UsableMemoryBytes() noexcept {
    char meminfo[8192];
    char memoryMax[64];
    char memoryCurrent[64];
    ReadText("/proc/meminfo", meminfo, sizeof meminfo);
    ReadText("/sys/fs/cgroup/memory.max", memoryMax, sizeof memoryMax);
    ReadText("/sys/fs/cgroup/memory.current", memoryCurrent, sizeof memoryCurrent);
    std::uint64_t usable = UsableMemoryBytes(meminfo, memoryMax, memoryCurrent);
#ifdef __linux__
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        usable = std::min<std::uint64_t>(usable, limit.rlim_cur);
    }
#endif
    return usable;
}

} // namespace zeltrovan

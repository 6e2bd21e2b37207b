#pragma once

#include <cstdint>

namespace zeltrovan {

// Bytes this process may still take: the system's MemAvailable, and lower still where a
// cgroup v2 memory.max less its memory.current, or the address-space limit (ulimit -v),
// allows less. UINT64_MAX when none is known.
std::uint64_t UsableMemoryBytes() noexcept;

// The same from the files' texts, for tests: /proc/meminfo, and memory.max ("max" or bytes)
// and memory.current; an empty text is a file that could not be read.
std::uint64_t UsableMemoryBytes(const char* meminfo, const char* memoryMax,
                                const char* memoryCurrent) noexcept;

} // namespace zeltrovan

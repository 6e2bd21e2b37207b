#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace zeltrovan {

// From this size on the whole huge pages within an array are laid as such where the system
// grants them. A transform's arrays of 10^6 points and more are written once a call: in 4 KiB
// pages their first-touch faults cost more than the work on them, in 2 MiB pages a 512th of
// that. The array itself is not aligned to a huge page, which would reserve another one of
// address space for each, and a limit on it is how a user bounds the program's memory.
inline constexpr std::size_t HugePageBytes = std::size_t{2} << 20;
inline constexpr std::size_t LargeArrayBytes = HugePageBytes;
// Enough for any vector load on every processor the kernels are built for.
inline constexpr std::size_t SimdAlignment = 64;

// `bytes` of memory, unwritten and aligned to SimdAlignment, its whole huge pages from
// LargeArrayBytes on marked for transparent huge pages (an advice: where the system keeps to
// small pages nothing else changes). Freed by std::free; throws std::bad_alloc where there is
// no memory.
inline void* AllocateAligned(std::size_t bytes) {
    if (bytes > static_cast<std::size_t>(PTRDIFF_MAX) - SimdAlignment) {
        throw std::bad_alloc();
    }
    const std::size_t rounded =
        std::max((bytes + SimdAlignment - 1) / SimdAlignment * SimdAlignment, SimdAlignment);
    void* memory = std::aligned_alloc(SimdAlignment, rounded);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
#ifdef __linux__
    if (bytes >= LargeArrayBytes) {
        const auto start = reinterpret_cast<std::uintptr_t>(memory);
        const std::uintptr_t first = (start + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
        const std::uintptr_t last = (start + bytes) / HugePageBytes * HugePageBytes;
        if (first < last) {
            static_cast<void>(madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
        }
    }
#endif
    return memory;
}

} // namespace zeltrovan

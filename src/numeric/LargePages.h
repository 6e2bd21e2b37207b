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

// From this size on an array is laid in huge pages where the system grants them. A transform's
// arrays of 10^6 points and more are written once a call: in 4 KiB pages their first-touch
// faults cost more than the work on them, in 2 MiB pages a 512th of that.
inline constexpr std::size_t HugePageBytes = std::size_t{2} << 20;
inline constexpr std::size_t LargeArrayBytes = HugePageBytes;
// Enough for any vector load on every processor the kernels are built for.
inline constexpr std::size_t SimdAlignment = 64;

// `bytes` of memory, unwritten, aligned to SimdAlignment, and from LargeArrayBytes on to a huge
// page and marked for transparent huge pages (an advice: where the system keeps to small pages
// nothing else changes). Freed by std::free; throws std::bad_alloc where there is no memory.
inline void* AllocateAligned(std::size_t bytes) {
    const bool large = bytes >= LargeArrayBytes;
    const std::size_t alignment = large ? HugePageBytes : SimdAlignment;
    if (bytes > SIZE_MAX - alignment) {
        throw std::bad_alloc();
    }
    const std::size_t rounded = std::max((bytes + alignment - 1) / alignment * alignment, alignment);
    void* memory = std::aligned_alloc(alignment, rounded);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
#ifdef __linux__
    if (large) {
        static_cast<void>(madvise(memory, rounded, MADV_HUGEPAGE));
    }
#endif
    return memory;
}

} // namespace zeltrovan

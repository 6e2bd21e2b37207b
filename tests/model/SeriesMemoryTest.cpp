#include "model/Series.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>
#include <new>
#include <vector>

// Counts the heap bytes this test program holds, so that a series' footprint can be measured
// without reaching into its containers.
namespace {
std::size_t LiveHeapBytes = 0;
}

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    LiveHeapBytes += malloc_usable_size(block);
    return block;
}

// These replace the global pair, so free() here does match the malloc() above; GCC cannot see
// that once it inlines them into a new-expression.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept {
    if (block != nullptr) {
        LiveHeapBytes -= malloc_usable_size(block);
        std::free(block);
    }
}
#pragma GCC diagnostic pop

void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}

namespace zeltrovan {
namespace {

constexpr double BytesPerPointLimit = 24;

// Sanitizer run-times put their own operator new in place of the one above.
bool HeapIsCounted() {
    const std::size_t before = LiveHeapBytes;
    const auto probe = std::make_unique<std::vector<double>>(1000);
    return LiveHeapBytes >= before + 1000 * sizeof(double);
}

TEST(SeriesMemory, StaysWithinTwentyFourBytesAPointWhileGrowing) {
    if (!HeapIsCounted()) {
        GTEST_SKIP() << "heap allocations are not counted in this build";
    }
    TSeries series(colours::Red);
    const std::size_t before = LiveHeapBytes;
    std::size_t worst = 0;
    double worstRatio = 0;
    for (std::size_t i = 0; i < 200000; ++i) {
        series.Add(static_cast<double>(i), 1.0, colours::Red);
        const std::size_t bytes = LiveHeapBytes - before;
        // Past the first few hundred points the fixed part of an allocation no longer counts.
        if (i >= 1000) {
            const double ratio = static_cast<double>(bytes) / static_cast<double>(series.Count());
            if (ratio > worstRatio) {
                worstRatio = ratio;
                worst = series.Count();
            }
        }
    }
    EXPECT_LE(worstRatio, BytesPerPointLimit + 0.5) << "at " << worst << " points";
    series.Clear();
    EXPECT_EQ(LiveHeapBytes, before) << "a cleared series gives its memory back";
}

TEST(SeriesMemory, ReserveAllocatesOnceForTheWholeFill) {
    if (!HeapIsCounted()) {
        GTEST_SKIP() << "heap allocations are not counted in this build";
    }
    TSeries series(colours::Red);
    const std::size_t before = LiveHeapBytes;
    constexpr std::size_t count = 100000;
    series.Reserve(count);
    const std::size_t reserved = LiveHeapBytes - before;
    for (std::size_t i = 0; i < count; ++i) {
        series.Add(static_cast<double>(i), 2.0, colours::Red);
    }
    EXPECT_EQ(LiveHeapBytes - before, reserved);
    EXPECT_LE(static_cast<double>(reserved) / count, 16.1);
}

} // namespace
} // namespace zeltrovan

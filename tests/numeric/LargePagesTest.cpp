#include "numeric/LargePages.h"

#include "numeric/UnwrittenVector.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <new>

namespace zeltrovan {
namespace {

TEST(AllocateAligned, EverySizeIsAlignedWritableToItsEndAndAnImpossibleOneRefused) {
    // Below, at and across the size from which huge pages are asked for, and odd sizes whose
    // rounding up to the alignment must still cover the last byte.
    const std::size_t sizes[] = {
        0, 1, 63, 65, LargeArrayBytes - 1, LargeArrayBytes, LargeArrayBytes + 1, 3 * HugePageBytes + 4095};
    for (const std::size_t bytes : sizes) {
        void* memory = AllocateAligned(bytes);
        ASSERT_NE(memory, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % SimdAlignment, 0u) << bytes;
        std::memset(memory, 0x5a, bytes);
        if (bytes > 0) {
            EXPECT_EQ(static_cast<unsigned char*>(memory)[bytes - 1], 0x5a) << bytes;
        }
        std::free(memory);
    }
    EXPECT_THROW(AllocateAligned(SIZE_MAX - 1), std::bad_alloc);
}

TEST(UnwrittenVector, GrowingKeepsWhatWasWrittenAcrossTheLargeArraySize) {
    TUnwrittenVector<double> values(100);
    for (std::size_t j = 0; j < values.size(); ++j) {
        values[j] = static_cast<double>(j);
    }
    values.resize(LargeArrayBytes / sizeof(double) + 3);
    values.back() = -1;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % SimdAlignment, 0u);
    for (std::size_t j = 0; j < 100; ++j) {
        EXPECT_EQ(values[j], static_cast<double>(j));
    }
    EXPECT_EQ(values.back(), -1);
}

} // namespace
} // namespace zeltrovan

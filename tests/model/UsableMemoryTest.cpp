/*
 * Checks that usable memory is the smaller of the system's MemAvailable and the room left in the
 * cgroup, which is its limit less its current use. Fixed texts cover the arithmetic, and a last
 * call reads the running system.
 */
#include "model/UsableMemory.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace zeltrovan {
namespace {

// The result when neither source gives a limit.
constexpr std::uint64_t Unknown = UINT64_MAX;
constexpr const char* Meminfo = "MemTotal:       65536000 kB\nMemFree:         1000000 kB\n"
                                "MemAvailable:    2000000 kB\nBuffers:          100 kB\n";

TEST(UsableMemory, TheSystemAndTheCgroupBothLimit) {
    struct TCase {
        const char* Meminfo;
        const char* MemoryMax;
        const char* MemoryCurrent;
        std::uint64_t Expected;
    };
    // In the third case 1073741824 - 73741824 leaves 1000000000 bytes, below the system's
    // 2048000000. Use above the limit gives 0, not an unsigned wrap.
    const TCase cases[] = {
        {Meminfo, "", "", 2000000ull * 1024},
        {Meminfo, "max\n", "123\n", 2000000ull * 1024},
        {Meminfo, "1073741824\n", "73741824\n", 1000000000},    // the group's room is smaller
        {Meminfo, "8589934592\n", "1000\n", 2000000ull * 1024}, // the system's is
        {Meminfo, "1000\n", "5000\n", 0},                       // over its limit already
        {"", "4096\n", "", 4096},                               // no meminfo, no current use
        {"MemTotal: 10 kB\n", "", "", Unknown},
        {"", "", "", Unknown},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(UsableMemoryBytes(c.Meminfo, c.MemoryMax, c.MemoryCurrent), c.Expected)
            << "'" << c.MemoryMax << "' '" << c.MemoryCurrent << "'";
    }
    EXPECT_GT(UsableMemoryBytes(), 0u);
}

} // namespace
} // namespace zeltrovan

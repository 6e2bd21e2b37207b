#include "model/UsableCpus.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace zeltrovan {
namespace {

TEST(UsableCpus, TheMaskAndTheQuotaBothLimit) {
    struct TCase {
        unsigned Affinity;
        const char* CpuMax;
        unsigned Expected;
    };
    const TCase cases[] = {
        {8, "", 8},
        {8, "max 100000\n", 8},
        {8, "200000 100000\n", 2},
        {8, "150000 100000\n", 2}, // a part of a CPU still runs a thread
        {8, "50000 100000\n", 1},
        {2, "400000 100000\n", 2},
        {1, "", 1},
        {8, "-1 100000", 8}, // cgroup v1's "no quota"
        {8, "junk", 8},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(UsableCpuCount(c.Affinity, c.CpuMax), c.Expected) << c.Affinity << " '" << c.CpuMax << "'";
    }
    EXPECT_GE(UsableCpuCount(0, ""), 1u);
}

TEST(UsableCpus, FollowTheAffinityMaskOfTheProcess) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    int first = 0;
    while (!CPU_ISSET(first, &original)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned narrowed = UsableCpuCount();
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(narrowed, 1u);
    EXPECT_LE(UsableCpuCount(), static_cast<unsigned>(CPU_COUNT(&original)));
}

} // namespace
} // namespace zeltrovan

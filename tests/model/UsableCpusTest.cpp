/*
 * Checks that the usable CPU count is the smallest of the affinity mask, the cgroup quota and
 * Slurm's share, and is at least 1. The first test passes fixed values; the other two change the
 * process's environment or affinity, call the overload that looks these up itself, and put the old
 * state back before judging the result.
 */
#include "model/UsableCpus.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>

namespace zeltrovan {
namespace {

TEST(UsableCpus, TheMaskTheQuotaAndSlurmsShareEachLimit) {
    struct TCase {
        unsigned Affinity;
        const char* CpuMax;
        const char* CpusPerTask;
        unsigned Expected;
    };
    // The quota is the first number over the second, rounded up: 150000 / 100000 is 1.5 and gives
    // 2. A quota or share that is not a plain positive number, such as -1 or 4x, sets no limit.
    const TCase cases[] = {
        {8, "", nullptr, 8},
        {8, "max 100000\n", nullptr, 8},
        {8, "200000 100000\n", nullptr, 2},
        {8, "150000 100000\n", nullptr, 2}, // a part of a CPU still runs a thread
        {8, "50000 100000\n", nullptr, 1},
        {2, "400000 100000\n", nullptr, 2},
        {1, "", nullptr, 1},
        {8, "-1 100000", nullptr, 8}, // cgroup v1's "no quota"
        {8, "junk", nullptr, 8},
        {8, "", "4", 4},              // a task of 4 CPUs on a node whose mask is whole
        {2, "", "4", 2},              // a mask narrower than the task's share
        {8, "300000 100000", "4", 3}, // and a quota narrower still
        {8, "", "1", 1},
        {8, "", "", 8},
        {8, "", "0", 8},
        {8, "", "-2", 8},
        {8, "", "4x", 8},
        {8, "", " 4", 8},
        {8, "", "99999999999999999999", 8},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(UsableCpuCount(c.Affinity, c.CpuMax, c.CpusPerTask), c.Expected)
            << c.Affinity << " '" << c.CpuMax << "' " << (c.CpusPerTask ? c.CpusPerTask : "(unset)");
    }
    EXPECT_GE(UsableCpuCount(0, "", nullptr), 1u);
}

TEST(UsableCpus, FollowSlurmsShareInTheEnvironment) {
    const char* const saved = std::getenv("SLURM_CPUS_PER_TASK");
    // A copy, since setenv may invalidate the pointer getenv returned.
    const std::string before = saved != nullptr ? saved : "";
    ASSERT_EQ(setenv("SLURM_CPUS_PER_TASK", "1", 1), 0);
    const unsigned narrowed = UsableCpuCount();
    if (saved != nullptr) {
        setenv("SLURM_CPUS_PER_TASK", before.c_str(), 1);
    } else {
        unsetenv("SLURM_CPUS_PER_TASK");
    }
    EXPECT_EQ(narrowed, 1u);
}

TEST(UsableCpus, FollowTheAffinityMaskOfTheProcess) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    int first = 0;
    // CPU 0 may lie outside the mask, and a mask without an allowed CPU would be refused below.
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
    // At most, since a quota or Slurm's share may lower it further.
    EXPECT_LE(UsableCpuCount(), static_cast<unsigned>(CPU_COUNT(&original)));
}

} // namespace
} // namespace zeltrovan

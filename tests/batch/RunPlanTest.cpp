#include "batch/RunPlan.h"

#include "batch/BatchOptions.h"
#include "support/GzipBytes.h"
#include "support/ScratchFolder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace zeltrovan::batch {
namespace {

class RunPlan : public ::testing::Test {
  protected:
    // Files of the given sizes in bytes, and one that does not exist.
    std::vector<std::string> Files(const std::vector<std::size_t>& sizes) const {
        std::vector<std::string> names;
        for (const std::size_t size : sizes) {
            names.push_back(
                FFolder.WriteFile("data" + std::to_string(names.size()) + ".txt", std::string(size, '1')));
        }
        names.push_back(FFolder.PathOf("missing.txt"));
        return names;
    }

    testing::TScratchFolder FFolder{"zeltrovan-plan"};
};

// One file's spectrum by the derivative chain needs 89 bytes a scan period and 8 a byte of the
// largest file; the files in flight share the CPUs and keep to the descriptors the process may
// still open and, under an address-space limit, to its room, where each thread costs its stack
// besides.
TEST_F(RunPlan, JobsAndThreadsFitTheMachine) {
    struct TCase {
        const char* What;
        TMachine Machine;
        unsigned JobsOption;
        std::size_t ScanPeriods;
        std::vector<std::size_t> FileSizes; // besides a missing file, which weighs nothing
        unsigned Jobs;
        std::uint64_t FileBytes;
        unsigned Threads;
    };
    // ulimit -v: 100 000 bytes a thread, of a room of 400 000, 1 000 000, 1 or 10^8 bytes.
    const TMachine narrow{15, 1'000'000'000, 0, 400'000, 100'000};
    const TMachine roomy{15, 1'000'000'000, 0, 1'000'000, 100'000};
    const TMachine full{15, 1'000'000'000, 0, 1, 100'000};
    const TMachine spare{15, 1'000'000'000, 0, 100'000'000, 100'000};
    const TCase cases[] = {
        {"nothing known to be needed", {15, 100'000}, 0, 0, {}, 15, 0, 15},
        {"room for more files than CPUs", {15, 100'000}, 0, 10, {0, 0}, 15, 890, 5},
        {"room for 7", {15, 100'000}, 0, 150, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 7, 13'350, 2},
        {"the largest file's reading counts", {15, 100'000}, 0, 160, {2'000, 500}, 3, 30'240, 5},
        {"not even one fits: one at a time still", {15, 20'000}, 0, 160, {2'000}, 1, 30'240, 15},
        {"--jobs over the memory", {15, 20'000}, 4, 160, {2'000, 0, 0, 0, 0, 0, 0, 0, 0}, 4, 30'240, 3},
        {"a scan that just fits", {8, 89'000}, 0, 1'000, {}, 1, 89'000, 8},
        {"one CPU, memory unknown", {1, std::numeric_limits<std::uint64_t>::max()}, 0, 5, {0, 0}, 1, 445, 1},
        {"no CPU known", {0, 100'000}, 0, 0, {0}, 1, 0, 1},
        // Two descriptors a file in flight, four for the run itself.
        {"descriptors for 2 files", {15, 100'000, 8}, 0, 0, {0, 0, 0, 0}, 2, 0, 7},
        {"--jobs over the descriptors", {15, 100'000, 9}, 6, 0, {0, 0, 0, 0}, 2, 0, 7},
        {"descriptors for none: one at a time still", {15, 100'000, 3}, 0, 0, {0, 0}, 1, 0, 15},
        {"descriptors to spare", {15, 100'000, 1'000}, 0, 0, {0, 0}, 15, 0, 5},
        {"address space for 3 files, a thread each", narrow, 0, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 3, 890, 1},
        {"address space for 4 threads of each of 2 files", roomy, 0, 10, {0}, 9, 890, 4},
        {"--jobs over address space: a thread each", narrow, 6, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 6, 890, 1},
        {"no address space left: one at a time still", full, 0, 0, {0, 0}, 1, 0, 1},
        {"address space to spare", spare, 0, 0, {0, 0}, 15, 0, 5},
    };
    for (const TCase& c : cases) {
        TBatchOptions options;
        options.Jobs = c.JobsOption;
        const TRunPlan plan = PlanRun(options, c.ScanPeriods, Files(c.FileSizes), c.Machine);
        EXPECT_EQ(plan.Problem, "") << c.What;
        EXPECT_EQ(plan.Jobs, c.Jobs) << c.What;
        EXPECT_EQ(plan.FileBytes, c.FileBytes) << c.What;
        EXPECT_EQ(plan.Threads, c.Threads) << c.What;
    }
}

// A gzip file weighs what it inflates to, as its trailer says, not its compressed size.
TEST_F(RunPlan, AGzipFileWeighsItsInflatedSize) {
    const std::string lines(100'000, '7');
    const std::string packed = FFolder.WriteFile("packed.txt.gz", testing::GzipBytes(lines));
    TBatchOptions options;
    EXPECT_EQ(PlanRun(options, 0, {packed}, {4, 1'000'000'000}).FileBytes, 8 * lines.size());
    // Room for one inflated file only: one at a time.
    EXPECT_EQ(PlanRun(options, 0, {packed, packed}, {4, 1'500'000}).Jobs, 1u);
}

TEST_F(RunPlan, AScanWhosePeriodsAloneWouldNotFitIsRefused) {
    TBatchOptions options;
    options.Jobs = 2;
    // ulimit -v 800000: the 10^7 periods of the largest --scan need about 0.89 GB.
    const TRunPlan plan = PlanRun(options, 10'000'000, Files({100}), {15, 800'000ull * 1024});
    EXPECT_EQ(plan.Problem,
              "the periods of the scan need about 848 MB a file, more than the 781 MB this process may use");
    // 1000 periods take exactly the 89 000 bytes and run; one more is refused.
    EXPECT_NE(PlanRun(options, 1'001, {}, {8, 89'000}).Problem, "");
}

} // namespace
} // namespace zeltrovan::batch

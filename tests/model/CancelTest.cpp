// A flag that stops a computation reaches every thread it starts, and only those.

#include "model/Cancel.h"

#include "model/Parallel.h"

#include <atomic>
#include <gtest/gtest.h>

namespace zeltrovan {
namespace {

TEST(Cancel, TheThreadsAComputationStartsStopAtTheirChecks) {
    std::atomic<bool> cancel{true};
    const TCancelOn on(&cancel);
    std::atomic<unsigned> started{0};
    std::atomic<unsigned> passed{0};
    EXPECT_THROW(RunJobs(4,
                         [&](unsigned) {
                             ++started;
                             CheckCancel();
                             ++passed;
                         }),
                 TCancelled);
    // Every job ran to its check, on its own thread or this one, and none got past it.
    EXPECT_EQ(started, 4u);
    EXPECT_EQ(passed, 0u);
}

TEST(Cancel, WithoutAFlagOrBeforeItIsSetAChecksPasses) {
    EXPECT_EQ(CancelFlag(), nullptr);
    EXPECT_NO_THROW(CheckCancel());
    std::atomic<bool> cancel{false};
    {
        const TCancelOn on(&cancel);
        EXPECT_NO_THROW(ForEachPart(100, 4, [](std::size_t, std::size_t) { CheckCancel(); }));
    }
    cancel = true;
    // The scope ended: this thread is no longer stopped by the flag.
    EXPECT_NO_THROW(CheckCancel());
}

} // namespace
} // namespace zeltrovan

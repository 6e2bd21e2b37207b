/*
 * Runs jobs, index ranges, an ordered pipeline and a worker team on real threads, and checks that
 * the results do not depend on how many threads could be started. Several tests repeat their body
 * under a hook that refuses thread starts, so the same expectations must hold when the calling
 * thread does much or all of the work. Bodies run concurrently, so what they record goes through
 * atomics or a mutex, except where the ordering under test itself keeps calls apart. The rest
 * covers exceptions, thread reuse, a forked child and the choice of thread counts.
 */
#include "model/Parallel.h"

#include "model/UsableCpus.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zeltrovan {
namespace {

// Each limit of the home's test hook: none, every start refused, and every start after the first.
const std::optional<unsigned> Refusals[] = {std::nullopt, 0u, 1u};

// Calls the body once per limit, so the body must build its own state afresh each time. The trace
// names the limit in force when an expectation fails.
template <class TBody> void UnderEachRefusal(TBody body) {
    for (const std::optional<unsigned>& allowed : Refusals) {
        SCOPED_TRACE(allowed ? "starts refused after " + std::to_string(*allowed)
                             : std::string("no refusal"));
        // Declared inside the loop so that the hook is destroyed before the next limit is set up;
        // it stays empty for the unlimited round.
        std::optional<TRefuseThreadStarts> refuse;
        if (allowed) {
            refuse.emplace(*allowed);
        }
        body();
    }
}

TEST(Parallel, PartsCoverEveryIndexExactlyOnceInTheirFixedSplit) {
    struct TCase {
        std::size_t Count;
        unsigned Parts;
    };
    // The edge cases are no items at all, more parts than items, and a part count of 0, which is
    // expected to act as 1.
    for (const TCase c :
         {TCase{0, 3}, TCase{1, 4}, TCase{5, 8}, TCase{1000, 1}, TCase{1001, 7}, TCase{64, 0}}) {
        SCOPED_TRACE(std::to_string(c.Count) + " in " + std::to_string(c.Parts));
        UnderEachRefusal([&] {
            std::vector<std::atomic<int>> seen(c.Count);
            std::mutex lock;
            std::vector<std::pair<std::size_t, std::size_t>> parts;
            ForEachPart(c.Count, c.Parts, [&](std::size_t first, std::size_t last) {
                for (std::size_t i = first; i < last; ++i) {
                    ++seen[i];
                }
                // The vector is shared by the threads running parts and needs the lock; the
                // counters above are atomic and do not.
                const std::lock_guard guard(lock);
                parts.emplace_back(first, last);
            });
            for (std::size_t i = 0; i < c.Count; ++i) {
                ASSERT_EQ(seen[i].load(), 1) << "index " << i;
            }
            // The split is the one of the part count alone, however many threads ran.
            const unsigned expected = std::max(c.Parts, 1u);
            // Empty parts are reported too: 5 items in 8 parts give 8 calls, three of them with
            // first equal to last.
            ASSERT_EQ(parts.size(), expected);
            // Parts finish in no fixed order, so they are sorted before being compared by
            // position.
            std::sort(parts.begin(), parts.end());
            for (unsigned p = 0; p < expected; ++p) {
                // Part p starts where part p - 1 ends, because both use the same rounded-down
                // product: 1001 items in 7 parts give 0 to 143, 143 to 286 and so on.
                EXPECT_EQ(parts[p], std::make_pair(p * c.Count / expected, (p + 1) * c.Count / expected));
            }
        });
    }
}

TEST(Parallel, RefusedStartsLeaveTheWorkToFewerThreads) {
    const std::thread::id caller = std::this_thread::get_id();
    for (const unsigned allowed : {0u, 1u, 2u}) {
        SCOPED_TRACE(allowed);
        const TRefuseThreadStarts refuse(allowed);
        std::mutex lock;
        std::vector<std::thread::id> ran;
        RunJobs(6, [&](unsigned) {
            const std::lock_guard guard(lock);
            ran.push_back(std::this_thread::get_id());
        });
        ASSERT_EQ(ran.size(), 6u);
        // Each thread that did start runs one job and the caller runs the others: with 2 starts
        // allowed, 4 of the 6 jobs carry the caller's id.
        EXPECT_EQ(static_cast<unsigned>(std::count(ran.begin(), ran.end(), caller)), 6 - allowed);

        const TRefuseThreadStarts refuseForTheTeam(allowed);
        const TWorkerTeam team(5);
        // The caller counts as a member, so a team asked for 5 has 3 members when 2 starts are
        // allowed.
        EXPECT_EQ(team.Size(), allowed + 1);
    }
    // The hook is gone with its object.
    const TWorkerTeam team(3);
    EXPECT_EQ(team.Size(), 3u);
}

TEST(Parallel, ThePipelineConsumesInOrderWithinItsSlots) {
    UnderEachRefusal([] {
        constexpr std::size_t items = 500;
        constexpr std::size_t slots = 3;
        std::vector<std::size_t> ring(slots);
        std::vector<std::size_t> consumed;
        std::atomic<std::size_t> consumedCount{0};
        TOrderedWork work;
        work.Count = items;
        work.Slots = slots;
        work.Make = [&](std::size_t item, std::size_t slot) {
            // Item 3 reuses the slot of item 0, so it may be made only once at least one item has
            // been consumed.
            EXPECT_LT(item, consumedCount.load() + slots) << "made before its slot was free";
            ring[slot] = item * item;
        };
        work.Consume = [&](std::size_t item, std::size_t slot) {
            EXPECT_EQ(slot, item % slots);
            EXPECT_EQ(ring[slot], item * item);
            // No lock guards this vector: the test relies on Consume calls never overlapping. The
            // count goes up only after the slot has been read, which keeps the check in Make
            // meaningful.
            consumed.push_back(item);
            ++consumedCount;
        };
        RunOrdered(work, 4);
        ASSERT_EQ(consumed.size(), items);
        for (std::size_t i = 0; i < items; ++i) {
            ASSERT_EQ(consumed[i], i);
        }
    });
}

TEST(Parallel, AnExceptionOnAThreadComesOutOfTheCall) {
    UnderEachRefusal([] {
        EXPECT_THROW(RunJobs(4,
                             [](unsigned k) {
                                 if (k == 3) {
                                     throw std::runtime_error("job");
                                 }
                             }),
                     std::runtime_error);
        EXPECT_THROW(ForEachPart(100, 4,
                                 [](std::size_t first, std::size_t) {
                                     if (first == 0) {
                                         throw std::runtime_error("part");
                                     }
                                 }),
                     std::runtime_error);

        // The two failing items, 20 and 7, lie well inside the 50, so the pipeline has to stop
        // with work still outstanding.
        for (const bool inMake : {true, false}) {
            TOrderedWork work;
            work.Count = 50;
            work.Slots = 2;
            work.Make = [&](std::size_t item, std::size_t) {
                if (inMake && item == 20) {
                    throw std::runtime_error("make");
                }
            };
            work.Consume = [&](std::size_t item, std::size_t) {
                if (!inMake && item == 7) {
                    throw std::runtime_error("consume");
                }
            };
            EXPECT_THROW(RunOrdered(work, 3), std::runtime_error) << (inMake ? "making" : "consuming");
        }

        TWorkerTeam team(3);
        EXPECT_THROW(team.Run([&](unsigned member) {
            // The last member is found through Size() because refusals shrink the team: with every
            // start refused, member 0 is the one that throws.
            if (member + 1 == team.Size()) {
                throw std::runtime_error("member");
            }
        }),
                     std::runtime_error);
        // The team goes on working after a failed job.
        std::atomic<unsigned> members{0};
        team.Run([&](unsigned) { ++members; });
        EXPECT_EQ(members.load(), team.Size());
    });
}

// Regions borrow the threads of the process's home, which stay for the next: a thread that has
// run a job before runs later regions' jobs. A forked child, which has none of those threads,
// starts its own instead of waiting on them.
TEST(Parallel, KeptThreadsServeLaterRegionsAndAForkedChild) {
    const std::thread::id caller = std::this_thread::get_id();
    // Each thread has its own copy, which keeps its value from one region to the next as long as
    // the thread lives.
    thread_local unsigned jobsHere = 0;
    std::atomic<unsigned> mostOnOneThread{0};
    for (int region = 0; region < 20; ++region) {
        RunJobs(4, [&](unsigned) {
            if (std::this_thread::get_id() != caller) {
                const unsigned here = ++jobsHere;
                // Raises the shared maximum to this thread's count. A failed exchange reloads
                // `most`, so the loop ends when the store succeeds or another thread has already
                // recorded as much.
                for (unsigned most = mostOnOneThread;
                     here > most && !mostOnOneThread.compare_exchange_weak(most, here);) {
                }
            }
        });
    }
    // Threads started anew for each region would never count past 1.
    EXPECT_GT(mostOnOneThread.load(), 1u);

    // The child gets a copy of the calling thread alone.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // A hang ends the child rather than the suite.
        alarm(10);
        std::atomic<unsigned> ran{0};
        RunJobs(6, [&](unsigned) { ++ran; });
        // Leaves at once, so the child neither runs the remaining tests nor the exit handlers
        // inherited from the parent.
        _exit(ran == 6 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by the alarm was killed by a signal, so WIFEXITED is false and the hang shows
    // as a failure.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(Parallel, ThreadsForAJob) {
    struct TCase {
        std::size_t Count;
        std::size_t PerThread;
        unsigned Threads;
        unsigned Most;
        unsigned Expected;
    };
    // The division rounds down, so 7 items at 4 a thread make one thread, and the result never
    // falls below 1.
    for (const TCase c : {
             TCase{10, 1, 4, 64, 4},    // as many as asked
             TCase{10, 4, 8, 64, 2},    // no more than count / perThread
             TCase{7, 4, 8, 64, 1},     // a single thread's worth
             TCase{0, 1, 8, 64, 1},     // nothing to do still takes one
             TCase{1000, 1, 100, 8, 8}, // the cap
             TCase{1000, 1, 100, 1, 1}, // a cap of one
             TCase{1000, 0, 3, 64, 3},  // no minimum
         }) {
        EXPECT_EQ(ThreadsFor(c.Count, c.PerThread, c.Threads, c.Most), c.Expected)
            << c.Count << " items, " << c.PerThread << " a thread, " << c.Threads << " asked, " << c.Most
            << " most";
    }
    EXPECT_GE(ThreadsFor(1000), 1u); // from the usable CPUs
}

// A thread count of 0 means the usable CPUs, the same wherever a count is taken.
TEST(Parallel, ZeroThreadsMeanTheUsableCpus) {
    const unsigned cpus = UsableCpuCount();
    EXPECT_EQ(UsableThreads(0), cpus);
    EXPECT_EQ(UsableThreads(1), 1u);
    // An explicit count is kept even when it exceeds the CPUs.
    EXPECT_EQ(UsableThreads(cpus + 3), cpus + 3);
    EXPECT_EQ(ThreadsFor(1000, 1, 0, 1000), std::min(cpus, 1000u));
}

} // namespace
} // namespace zeltrovan

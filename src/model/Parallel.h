#pragma once

// Every thread the program starts is started here. A thread the system will not start (a
// process limit, EAGAIN) means fewer threads, down to the calling thread alone, and never a
// failure; callers split their work so that the result does not depend on how many ran.

#include <cstddef>
#include <functional>
#include <memory>

namespace zeltrovan {

// The malloc arenas of a process under an address-space limit (ulimit -v), capped so once
// threads are started: each reserves 64 MB of the address space, which the limit counts.
inline constexpr int LimitedArenas = 2;

// `threads`, or the usable CPUs when 0: what a thread count of 0 means wherever one is taken.
// The CPUs are looked up only for 0.
unsigned UsableThreads(unsigned threads) noexcept;

// Threads for count items when each thread should have at least perThread of them: `threads`,
// or the usable CPUs when 0, no more than count / perThread nor `most`, and at least 1. The
// CPUs are looked up only where more than one thread could be used.
unsigned ThreadsFor(std::size_t count, std::size_t perThread = 1, unsigned threads = 0,
                    unsigned most = 64) noexcept;

// Runs job(k) for every k below jobs: k = 0 on the calling thread and each other on a thread of
// its own, or on the calling thread where no thread could be had. The threads are the
// process's kept ones, lent while idle and started only where none is: they stay for the next
// region, whose start then costs a wake-up, not a thread. Returns when all have finished; the
// first exception a job threw comes out then.
void RunJobs(unsigned jobs, const std::function<void(unsigned)>& job);

// Runs part(first, last) over `parts` contiguous parts of [0, count), the p-th being
// [p * count / parts, (p + 1) * count / parts), through RunJobs. The split depends on parts
// alone, never on how many threads were started.
void ForEachPart(std::size_t count, unsigned parts,
                 const std::function<void(std::size_t, std::size_t)>& part);

// Items 0 to count - 1 made on up to `threads` threads (0: the usable CPUs) and consumed in
// order on the calling thread. Item i is made into slot i % slots once item i - slots was
// consumed, so the slots' memory is all the pipeline holds. For one thread, or where none could
// be started, the calling thread makes and consumes each item in turn. The first exception
// from make or consume stops the others and comes out.
struct TOrderedWork {
    std::size_t Count = 0;
    std::size_t Slots = 1;
    std::function<void(std::size_t item, std::size_t slot)> Make;
    std::function<void(std::size_t item, std::size_t slot)> Consume;
    // When set, called on the consumer each time it wakes while waiting, and at least every
    // PollEveryMilliseconds then (without threads, after each item is made), with the items
    // made so far: a progress display, a check for a stop.
    std::function<void(std::size_t made)> Waiting;
};
void RunOrdered(const TOrderedWork& work, unsigned threads);

// A fixed team of threads that run one job together, the calling thread being member 0, and
// wait for the next. A member whose thread could not be started is left out: Size() says how
// many there are, at least 1. The first exception a member throws comes back out of Run.
class TWorkerTeam {
  public:
    explicit TWorkerTeam(unsigned size);
    ~TWorkerTeam();
    TWorkerTeam(const TWorkerTeam&) = delete;
    TWorkerTeam& operator=(const TWorkerTeam&) = delete;

    unsigned Size() const noexcept;
    // Runs job(member) on every member and returns when all have finished.
    void Run(const std::function<void(unsigned)>& job);

  private:
    struct TState;
    std::unique_ptr<TState> FState;
};

// For tests: while one lives, thread starts are refused once `allowed` more have been made, as
// a process limit would refuse them, and RunJobs starts its threads afresh rather than borrow
// kept ones, so that the count holds for each region. Not to be nested across threads.
class TRefuseThreadStarts {
  public:
    explicit TRefuseThreadStarts(unsigned allowed = 0) noexcept;
    ~TRefuseThreadStarts();
    TRefuseThreadStarts(const TRefuseThreadStarts&) = delete;
    TRefuseThreadStarts& operator=(const TRefuseThreadStarts&) = delete;

  private:
    long long FBefore;
};

} // namespace zeltrovan

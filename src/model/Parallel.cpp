#include "model/Parallel.h"

#include "model/Cancel.h"
#include "model/UsableCpus.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace zeltrovan {

namespace {

// Starts left before the test hook refuses them; negative: no hook.
std::atomic<long long> StartsLeft{-1};

// glibc gives each thread that allocates an arena of its own, which reserves 64 MB of address
// space; kept threads keep theirs. Under an address-space limit (ulimit -v) those reservations
// count as memory, and a few shared arenas are the cheaper choice; without one they cost
// nothing until used. Capped before the first thread starts, as an arena made stays.
void CapArenasUnderAddressLimit() noexcept {
    static const bool capped = [] {
        rlimit limit{};
        if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            mallopt(M_ARENA_MAX, LimitedArenas);
        }
        return true;
    }();
    static_cast<void>(capped);
}

bool StartAllowed() noexcept {
    CapArenasUnderAddressLimit();
    long long left = StartsLeft.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (left == 0) {
            return false;
        }
        if (StartsLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
            return true;
        }
    }
    return true;
}

// Starts body on a thread of its own, kept in threads; false, with body not run, where the
// system (or the test hook) will not start one. threads must have room reserved for it. The
// thread is stopped by the flag that stops the one starting it.
template <class TBody> bool StartThread(std::vector<std::jthread>& threads, TBody&& body) {
    if (!StartAllowed()) {
        return false;
    }
    try {
        threads.emplace_back([cancel = CancelFlag(), body = std::forward<TBody>(body)]() mutable {
            const TCancelOn inherited(cancel);
            body();
        });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// The first exception any of several threads threw.
class TFirstFailure {
  public:
    // Must be called from a catch handler, where current_exception is the exception being handled;
    // later ones are dropped.
    void Keep() noexcept {
        const std::lock_guard lock(FMutex);
        if (!FFailure) {
            FFailure = std::current_exception();
        }
    }
    // Reads FFailure without the lock, so the threads that could call Keep must have been joined
    // first.
    void RethrowIfAny() {
        if (FFailure) {
            std::rethrow_exception(FFailure);
        }
    }

  private:
    std::mutex FMutex;
    std::exception_ptr FFailure;
};

} // namespace

unsigned UsableThreads(unsigned threads) noexcept {
    return threads != 0 ? threads : UsableCpuCount();
}

unsigned ThreadsFor(std::size_t count, std::size_t perThread, unsigned threads, unsigned most) noexcept {
    const std::size_t useful = count / std::max<std::size_t>(perThread, 1);
    if (useful <= 1 || most <= 1) {
        return 1;
    }
    const unsigned wanted = UsableThreads(threads);
    return static_cast<unsigned>(std::min<std::size_t>({wanted, useful, most}));
}

namespace {

// The threads the process keeps: a parallel region lends idle ones and starts more only where
// none is idle, so that a scan's hundreds of regions start their threads once, not each time.
// A kept thread waits on its own condition for the next task and is never joined: it lives
// as long as the process. A forked child, which has none of its parent's threads, starts a
// home of its own (the parent's is left behind, as the child may not touch its locks).
class TThreadHome {
  public:
    static TThreadHome& Get() {
        static const bool registered = [] {
            pthread_atfork(nullptr, nullptr,
                           [] { Current.store(new TThreadHome, std::memory_order_release); });
            return true;
        }();
        static_cast<void>(registered);
        TThreadHome* home = Current.load(std::memory_order_acquire);
        if (home == nullptr) {
            auto* made = new TThreadHome;
            if (Current.compare_exchange_strong(home, made, std::memory_order_acq_rel)) {
                return *made;
            }
            delete made;
        }
        return *home;
    }

    // Runs task on a kept thread, idle or started for it, and then done, once the thread is
    // idle again: a caller told by done finds it idle for its next region. False, neither
    // run, where none is idle and the system (or the test hook) will not start another.
    bool Lend(std::function<void()>& task, std::function<void()>& done) {
        {
            const std::lock_guard lock(FLock);
            if (!FIdle.empty()) {
                TKept* kept = FIdle.back();
                FIdle.pop_back();
                kept->Task = std::move(task);
                kept->Done = std::move(done);
                kept->Wake.notify_one();
                return true;
            }
        }
        if (!StartAllowed()) {
            return false;
        }
        auto kept = std::make_unique<TKept>();
        kept->Task = std::move(task);
        kept->Done = std::move(done);
        try {
            std::thread([this, kept = kept.get()] { Serve(*kept); }).detach();
        } catch (const std::system_error&) {
            task = std::move(kept->Task);
            done = std::move(kept->Done);
            return false;
        }
        static_cast<void>(kept.release());
        return true;
    }

  private:
    struct TKept {
        std::function<void()> Task;
        std::function<void()> Done;
        std::condition_variable Wake;
    };

    void Serve(TKept& kept) {
        std::unique_lock lock(FLock);
        for (;;) {
            kept.Wake.wait(lock, [&] { return static_cast<bool>(kept.Task); });
            const std::function<void()> task = std::exchange(kept.Task, nullptr);
            const std::function<void()> done = std::exchange(kept.Done, nullptr);
            lock.unlock();
            task();
            lock.lock();
            FIdle.push_back(&kept);
            lock.unlock();
            done();
            lock.lock();
        }
    }

    static inline std::atomic<TThreadHome*> Current{nullptr};
    std::mutex FLock;
    std::vector<TKept*> FIdle;
};

} // namespace

void RunJobs(unsigned jobs, const std::function<void(unsigned)>& job) {
    if (jobs == 0) {
        return;
    }
    TFirstFailure failure;
    const auto guarded = [&](unsigned k) noexcept {
        try {
            job(k);
        } catch (...) {
            failure.Keep();
        }
    };
    // The test hook counts starts: under it every region starts its own threads, as a
    // process under a limit would find them.
    if (StartsLeft.load(std::memory_order_relaxed) >= 0) {
        // Joined when the block ends.
        std::vector<std::jthread> threads;
        threads.reserve(jobs - 1);
        unsigned k = 1;
        while (k < jobs && StartThread(threads, [&guarded, k] { guarded(k); })) {
            ++k;
        }
        guarded(0);
        // No thread to be had for these: this one does them.
        for (; k < jobs; ++k) {
            guarded(k);
        }
    } else {
        std::mutex lock;
        std::condition_variable finished;
        unsigned lent = 0;
        unsigned done = 0;
        unsigned k = 1;
        for (; k < jobs; ++k) {
            // Memory that runs out while lending leaves the rest to this thread, as a
            // refused start does: nothing may leave while lent jobs use these locals.
            bool taken = false;
            try {
                // A kept thread is stopped by the flag of the thread lending it work.
                std::function<void()> task = [&guarded, k, cancel = CancelFlag()] {
                    const TCancelOn inherited(cancel);
                    guarded(k);
                };
                std::function<void()> told = [&] {
                    // Told under the lock: once the caller sees the count, nothing here
                    // touches its locals again.
                    const std::lock_guard guard(lock);
                    ++done;
                    finished.notify_one();
                };
                taken = TThreadHome::Get().Lend(task, told);
            } catch (const std::bad_alloc&) {
            }
            if (!taken) {
                break;
            }
            ++lent;
        }
        guarded(0);
        for (; k < jobs; ++k) {
            guarded(k);
        }
        std::unique_lock wait(lock);
        finished.wait(wait, [&] { return done == lent; });
    }
    failure.RethrowIfAny();
}

void ForEachPart(std::size_t count, unsigned parts,
                 const std::function<void(std::size_t, std::size_t)>& part) {
    parts = std::max(parts, 1u);
    // Multiplying before dividing leaves no gap or overlap: 10 items in 3 parts give [0, 3), [3,
    // 6) and [6, 10). With fewer items than parts, some parts are called with an empty range.
    RunJobs(parts, [&](unsigned p) { part(p * count / parts, (p + 1) * count / parts); });
}

namespace {

class TOrderedPipeline {
  public:
    explicit TOrderedPipeline(const TOrderedWork& work)
        : FWork(work), FSlots(std::max<std::size_t>(work.Slots, 1)), FReady(FSlots, NoItem) {}

    // A making thread's loop: items in turn, each once its slot is free.
    void Make() noexcept {
        for (std::size_t item; (item = FNext.fetch_add(1)) < FWork.Count;) {
            {
                std::unique_lock lock(FLock);
                FChanged.wait(lock, [&] { return FStopped || item < FConsumed + FSlots; });
                if (FStopped) {
                    return;
                }
            }
            // Runs without the lock so that makers work at the same time; the slot belongs to this
            // item alone until it is consumed.
            try {
                FWork.Make(item, item % FSlots);
            } catch (...) {
                const std::lock_guard guard(FLock);
                FFailure = std::current_exception();
                FStopped = true;
                FChanged.notify_all();
                return;
            }
            const std::lock_guard guard(FLock);
            FReady[item % FSlots] = item;
            ++FMade;
            FChanged.notify_all();
        }
    }

    // The calling thread's loop: every item in order. Rethrows a making thread's failure.
    void Consume() {
        for (std::size_t item = 0; item < FWork.Count; ++item) {
            {
                std::unique_lock lock(FLock);
                // Woken now and then too, so that Waiting (a progress display, a check for a stop)
                // runs while an item takes long.
                const auto ready = [&] {
                    if (FWork.Waiting) {
                        FWork.Waiting(FMade);
                    }
                    return FStopped || FReady[item % FSlots] == item;
                };
                while (!FChanged.wait_for(lock, std::chrono::milliseconds(PollEveryMilliseconds), ready)) {
                }
                if (FFailure) {
                    std::rethrow_exception(FFailure);
                }
            }
            FWork.Consume(item, item % FSlots);
            const std::lock_guard guard(FLock);
            FConsumed = item + 1;
            FChanged.notify_all();
        }
    }

    // Wakes the makers waiting for a slot; one that is inside FWork.Make finishes its item before
    // it leaves.
    void Stop() noexcept {
        const std::lock_guard guard(FLock);
        FStopped = true;
        FChanged.notify_all();
    }

  private:
    // Marks a slot that nothing was made into yet; a plain 0 would pass for item 0.
    static constexpr std::size_t NoItem = static_cast<std::size_t>(-1);
    const TOrderedWork& FWork;
    const std::size_t FSlots;
    std::atomic<std::size_t> FNext{0};
    std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<std::size_t> FReady;
    std::size_t FConsumed = 0;
    std::size_t FMade = 0;
    bool FStopped = false;
    std::exception_ptr FFailure;
};

} // namespace

void RunOrdered(const TOrderedWork& work, unsigned threads) {
    TOrderedPipeline pipeline(work);
    std::vector<std::jthread> makers;
    // Stopped and joined before the pipeline goes, also when consuming failed.
    struct TJoin {
        TOrderedPipeline& Pipeline;
        std::vector<std::jthread>& Makers;
        ~TJoin() {
            Pipeline.Stop();
            Makers.clear();
        }
    } join{pipeline, makers};
    const std::size_t wanted = std::min<std::size_t>(UsableThreads(threads), work.Count);
    if (wanted > 1) {
        makers.reserve(wanted);
        while (makers.size() < wanted && StartThread(makers, [&pipeline] { pipeline.Make(); })) {
        }
    }
    if (makers.empty()) {
        const std::size_t slots = std::max<std::size_t>(work.Slots, 1);
        for (std::size_t item = 0; item < work.Count; ++item) {
            work.Make(item, item % slots);
            if (work.Waiting) {
                work.Waiting(item + 1);
            }
            work.Consume(item, item % slots);
        }
        return;
    }
    pipeline.Consume();
}

// Run publishes a job under Mutex by raising Generation; each started member performs it once and
// lowers Running, and Run returns when that reaches 0.
struct TWorkerTeam::TState {
    void Serve(unsigned member) noexcept;
    void Perform(unsigned member) noexcept;
    void Stop() noexcept;

    std::mutex Mutex;
    std::condition_variable Start;
    std::condition_variable Done;
    // Points at Run's argument, so it is good only until Run returns.
    const std::function<void(unsigned)>* Job = nullptr;
    std::uint64_t Generation = 0;
    unsigned Running = 0;
    bool Stopping = false;
    std::exception_ptr Failure;
    std::vector<std::jthread> Threads;
};

TWorkerTeam::TWorkerTeam(unsigned size) : FState(std::make_unique<TState>()) {
    TState& state = *FState;
    state.Threads.reserve(size > 1 ? size - 1 : 0);
    for (unsigned member = 1; member < size; ++member) {
        if (!StartThread(state.Threads, [&state, member] { state.Serve(member); })) {
            break; // a smaller team
        }
    }
}

TWorkerTeam::~TWorkerTeam() {
    FState->Stop();
}

unsigned TWorkerTeam::Size() const noexcept {
    return static_cast<unsigned>(FState->Threads.size()) + 1;
}

void TWorkerTeam::TState::Stop() noexcept {
    {
        // Set under the lock, so a member between testing the condition and falling asleep cannot
        // miss the notification.
        const std::lock_guard lock(Mutex);
        Stopping = true;
    }
    Start.notify_all();
    Threads.clear();
}

// Reads Job without the lock: Run sets it before raising Generation and leaves it alone until
// every member is done.
void TWorkerTeam::TState::Perform(unsigned member) noexcept {
    try {
        (*Job)(member);
    } catch (...) {
        const std::lock_guard lock(Mutex);
        if (!Failure) {
            Failure = std::current_exception();
        }
    }
}

void TWorkerTeam::TState::Serve(unsigned member) noexcept {
    // Starting at 0 lets a thread that first runs after Run raised Generation to 1 still find that
    // job. Generation cannot move on before this member lowers Running, so no job is skipped.
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(Mutex);
            Start.wait(lock, [&] { return Stopping || Generation != seen; });
            if (Stopping) {
                return;
            }
            seen = Generation;
        }
        Perform(member);
        {
            const std::lock_guard lock(Mutex);
            --Running;
        }
        Done.notify_one();
    }
}

// One call at a time, and not from inside a job: a second one would overwrite Job and Running
// while members still use them.
void TWorkerTeam::Run(const std::function<void(unsigned)>& job) {
    TState& state = *FState;
    {
        const std::lock_guard lock(state.Mutex);
        state.Job = &job;
        state.Failure = nullptr;
        state.Running = static_cast<unsigned>(state.Threads.size());
        ++state.Generation;
    }
    state.Start.notify_all();
    state.Perform(0);
    std::unique_lock lock(state.Mutex);
    // Reached even when member 0's job threw, because Perform caught it; the others may still be
    // using job.
    state.Done.wait(lock, [&] { return state.Running == 0; });
    if (state.Failure) {
        // The exchange empties Failure, so the team does not keep the exception alive after it was
        // delivered.
        std::rethrow_exception(std::exchange(state.Failure, nullptr));
    }
}

TRefuseThreadStarts::TRefuseThreadStarts(unsigned allowed) noexcept
    : FBefore(StartsLeft.exchange(allowed, std::memory_order_relaxed)) {}

// Puts back the count found at construction, so an enclosing refusal on the same thread resumes
// with what it had left.
TRefuseThreadStarts::~TRefuseThreadStarts() {
    StartsLeft.store(FBefore, std::memory_order_relaxed);
}

} // namespace zeltrovan

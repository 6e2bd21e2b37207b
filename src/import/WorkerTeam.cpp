/*
 * Run publishes a job under FMutex by raising FGeneration, works on it as member 0 and waits for
 * FRunning to reach 0. Each thread loops in Serve and remembers the last generation it saw, so it
 * performs a job once. Calls of Run must not overlap, as they share the job, the count and the
 * failure.
 */
#include "import/WorkerTeam.h"

#include <utility>

namespace zeltrovan {

TWorkerTeam::TWorkerTeam(unsigned size) {
    // Sizes 0 and 1 start no thread; the test keeps 0 - 1 from wrapping around.
    FThreads.reserve(size > 1 ? size - 1 : 0);
    try {
        for (unsigned member = 1; member < size; ++member) {
            FThreads.emplace_back([this, member] { Serve(member); });
        }
    } catch (...) {
        // The destructor does not run for a constructor that throws, and destroying a joinable
        // thread would end the program.
        Stop();
        throw;
    }
}

TWorkerTeam::~TWorkerTeam() {
    Stop();
}

void TWorkerTeam::Stop() noexcept {
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FStart.notify_all();
    for (std::thread& thread : FThreads) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    FThreads.clear();
}

void TWorkerTeam::Perform(unsigned member) noexcept {
    try {
        (*FJob)(member);
    } catch (...) {
        const std::lock_guard lock(FMutex);
        if (!FFailure) {
            FFailure = std::current_exception();
        }
    }
}

void TWorkerTeam::Serve(unsigned member) {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(FMutex);
            // Comparing generations also catches a job published before this thread began to wait.
            FStart.wait(lock, [&] { return FStopping || FGeneration != seen; });
            if (FStopping) {
                return;
            }
            seen = FGeneration;
        }
        Perform(member);
        {
            const std::lock_guard lock(FMutex);
            --FRunning;
        }
        FDone.notify_one();
    }
}

void TWorkerTeam::Run(const std::function<void(unsigned)>& job) {
    {
        const std::lock_guard lock(FMutex);
        FJob = &job;
        FFailure = nullptr;
        FRunning = static_cast<unsigned>(FThreads.size());
        ++FGeneration;
    }
    FStart.notify_all();
    Perform(0);
    std::unique_lock lock(FMutex);
    // Waits even when member 0 failed, because the threads still use the caller's job object.
    FDone.wait(lock, [&] { return FRunning == 0; });
    if (FFailure) {
        std::rethrow_exception(std::exchange(FFailure, nullptr));
    }
}

} // namespace zeltrovan

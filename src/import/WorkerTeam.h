#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zeltrovan {

// A fixed team of threads that run one job together, the calling thread being member 0, and
// wait for the next. The first exception a member throws comes back out of Run.
class TWorkerTeam {
  public:
    explicit TWorkerTeam(unsigned size);
    ~TWorkerTeam();
    TWorkerTeam(const TWorkerTeam&) = delete;
    TWorkerTeam& operator=(const TWorkerTeam&) = delete;

    unsigned Size() const noexcept { return static_cast<unsigned>(FThreads.size()) + 1; }
    // Runs job(member) on every member and returns when all have finished.
    void Run(const std::function<void(unsigned)>& job);

  private:
    void Serve(unsigned member);
    void Stop() noexcept;
    void Perform(unsigned member) noexcept;

    std::mutex FMutex;
    std::condition_variable FStart;
    std::condition_variable FDone;
    const std::function<void(unsigned)>* FJob = nullptr;
    std::uint64_t FGeneration = 0;
    unsigned FRunning = 0;
    bool FStopping = false;
    std::exception_ptr FFailure;
    std::vector<std::thread> FThreads;
};

} // namespace zeltrovan

#include "nufft/FftwPlan.h"

#include "model/Parallel.h"
#include "numeric/LargePages.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fftw3.h>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

namespace zeltrovan {

namespace {

// Points of the plans SharedFftwPlan keeps, summed: 64 MB of FFTW's tables at most.
constexpr std::size_t KeptPlanPoints = std::size_t{1} << 22;

// The parts FFTW splits a large transform into: fixed, so that its plan, and with it its
// bits, is the same on any machine and thread count.
constexpr int FftParts = 16;

// A function's static is built on first use, so the lock exists even for a plan made during
// another file's static initialisation.
std::mutex& PlannerLock() {
    static std::mutex lock;
    return lock;
}

// The threads the transform running on this thread may use.
thread_local unsigned FftThreads = 1;

// FFTW's parallel loops, run on the program's home: njobs jobs of elsize bytes each.
void RunFftwJobs(void* (*work)(char*), char* jobs, std::size_t elsize, int njobs, void*) {
    const auto count = static_cast<std::size_t>(njobs);
    std::atomic<std::size_t> next{0};
    const auto take = [&] {
        for (std::size_t job; (job = next.fetch_add(1)) < count;) {
            work(jobs + job * elsize);
        }
    };
    // Nothing may leave for FFTW's C frames; a job not yet taken is done here.
    try {
        RunJobs(ThreadsFor(count, 1, FftThreads), [&](unsigned) { take(); });
    } catch (...) {
    }
    take();
}

// Called under the planner's lock before the first plan.
void InitialiseThreadedPlans() {
    static const bool initialised = [] {
        if (fftw_init_threads() == 0) {
            throw std::runtime_error("FFTW could not prepare its threads");
        }
        fftw_threads_set_callback(RunFftwJobs, nullptr);
        return true;
    }();
    static_cast<void>(initialised);
}

} // namespace

void TFftwFree::operator()(std::complex<double>* p) const noexcept {
    std::free(p);
}

TFftwArray AllocateFftwArray(std::size_t size) {
    if (size > SIZE_MAX / sizeof(fftw_complex)) {
        throw std::bad_alloc();
    }
    // More than the alignment FFTW's own allocator gives, and a large grid in huge pages.
    return TFftwArray(static_cast<std::complex<double>*>(AllocateAligned(size * sizeof(fftw_complex))));
}

TFftwPlan::TFftwPlan(std::size_t size) : Size_(size) {
    if (size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        throw std::length_error("FFT size outside what FFTW plans");
    }
    // Planned on an array of the alignment every later one has; FFTW_ESTIMATE leaves it alone.
    TFftwArray probe = AllocateFftwArray(size);
    auto* data = reinterpret_cast<fftw_complex*>(probe.get());
    // FFTW ends the process where its planner's own allocations fail: the room for its
    // twiddles and buffers (under two transforms' worth) is had here first, where a failure
    // is std::bad_alloc, and handed back just before the planner takes it.
    TFftwArray room = AllocateFftwArray(2 * size);
    const std::lock_guard lock(PlannerLock());
    InitialiseThreadedPlans();
    fftw_plan_with_nthreads(size >= ThreadedFftSize ? FftParts : 1);
    room.reset();
    Plan_ = fftw_plan_dft_1d(static_cast<int>(size), data, data, FFTW_BACKWARD, FFTW_ESTIMATE);
    if (Plan_ == nullptr) {
        throw std::runtime_error("FFTW could not plan a transform");
    }
}

TFftwPlan::~TFftwPlan() {
    if (Plan_ != nullptr) {
        const std::lock_guard lock(PlannerLock());
        fftw_destroy_plan(static_cast<fftw_plan>(Plan_));
    }
}

// The source keeps a null plan, so its destructor destroys nothing.
TFftwPlan::TFftwPlan(TFftwPlan&& other) noexcept
    : Size_(std::exchange(other.Size_, 0)), Plan_(std::exchange(other.Plan_, nullptr)) {}

TFftwPlan& TFftwPlan::operator=(TFftwPlan&& other) noexcept {
    // The old plan moves to other and is destroyed with it; moving a plan onto itself changes
    // nothing.
    std::swap(Size_, other.Size_);
    std::swap(Plan_, other.Plan_);
    return *this;
}

void TFftwPlan::Execute(std::complex<double>* data, unsigned threads) const {
    auto* values = reinterpret_cast<fftw_complex*>(data);
    const unsigned before = std::exchange(FftThreads, UsableThreads(threads));
    fftw_execute_dft(static_cast<fftw_plan>(Plan_), values, values);
    FftThreads = before;
}

std::shared_ptr<const TFftwPlan> SharedFftwPlan(std::size_t size) {
    static std::mutex lock;
    static std::deque<std::shared_ptr<const TFftwPlan>> kept;
    {
        const std::lock_guard guard(lock);
        const auto found =
            std::find_if(kept.begin(), kept.end(), [&](const auto& plan) { return plan->Size() == size; });
        if (found != kept.end()) {
            return *found;
        }
    }
    auto plan = std::make_shared<const TFftwPlan>(size);
    const std::lock_guard guard(lock);
    kept.push_front(plan);
    std::size_t points = 0;
    for (auto entry = kept.begin(); entry != kept.end(); ++entry) {
        points += (*entry)->Size();
        if (points > KeptPlanPoints) {
            kept.erase(entry, kept.end());
            break;
        }
    }
    return plan;
}

std::size_t FftwFriendlySize(std::size_t size) noexcept {
    // Starts at the first even number not below size, as 0 and 1 give 2. For 21 it tries 22 = 2 *
    // 11, whose rest is 11, then returns 24 = 2^3 * 3.
    std::size_t candidate = size < 2 ? 2 : size + (size % 2);
    for (;; candidate += 2) {
        std::size_t rest = candidate;
        for (const std::size_t prime : {std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{7}}) {
            while (rest % prime == 0) {
                rest /= prime;
            }
        }
        if (rest == 1) {
            return candidate;
        }
    }
}

} // namespace zeltrovan

#pragma once

#include <complex>
#include <cstddef>
#include <memory>

namespace zeltrovan {

// From this size on a transform's work is worth splitting between threads.
inline constexpr std::size_t ThreadedFftSize = std::size_t{1} << 18;

// Memory aligned as FFTW's planner assumes, for the arrays a TFftwPlan runs on.
struct TFftwFree {
    void operator()(std::complex<double>* p) const noexcept;
};
using TFftwArray = std::unique_ptr<std::complex<double>[], TFftwFree>;
// size complex values, not yet written; throws std::bad_alloc when there is no memory.
TFftwArray AllocateFftwArray(std::size_t size);

// An in-place complex FFT of one size with the sign +1 (y_k = sum_l x_l e^{+2 pi i k l / n}),
// planned with FFTW_ESTIMATE so that the plan, and with it every result, does not depend on
// timing. FFTW's planner is not thread-safe: planning and destroying take one lock; Execute may
// run on many threads at once, each on its own array from AllocateFftwArray. A size from
// ThreadedFftSize on is planned in FFTW's parts for threads, always the same parts, which
// Execute runs on up to `threads` threads of the program's home: the bits depend on the size
// alone.
class TFftwPlan {
  public:
    explicit TFftwPlan(std::size_t size);
    ~TFftwPlan();
    TFftwPlan(TFftwPlan&& other) noexcept;
    TFftwPlan& operator=(TFftwPlan&& other) noexcept;
    TFftwPlan(const TFftwPlan&) = delete;
    TFftwPlan& operator=(const TFftwPlan&) = delete;

    std::size_t Size() const noexcept { return Size_; }
    void Execute(std::complex<double>* data, unsigned threads = 1) const;

  private:
    std::size_t Size_ = 0;
    void* Plan_ = nullptr;
};

// The plan of one size, shared: a survey's files, a plan each, would otherwise plan the same
// few sizes again and again. The plans last made are kept while their sizes sum to a few
// million points (FFTW's tables take about 16 bytes a point); any thread may ask.
std::shared_ptr<const TFftwPlan> SharedFftwPlan(std::size_t size);

// The smallest size of at least `size` that FFTW transforms fast: an even number with no prime
// factor above 7.
std::size_t FftwFriendlySize(std::size_t size) noexcept;

} // namespace zeltrovan

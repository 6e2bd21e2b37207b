#pragma once

#include <cstddef>

namespace zeltrovan::testing {

// While one lives, every operator new of this test program asking for at least bytes fails
// with std::bad_alloc, as a reservation that the system cannot grant would.
class TFailingAllocation {
  public:
    explicit TFailingAllocation(std::size_t bytes) noexcept;
    ~TFailingAllocation();
    TFailingAllocation(const TFailingAllocation&) = delete;
    TFailingAllocation& operator=(const TFailingAllocation&) = delete;
    // Requests that failed so far.
    static std::size_t Failures() noexcept;
};

} // namespace zeltrovan::testing

#include "FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace zeltrovan::testing {
namespace {

std::atomic<std::size_t> FailFrom{static_cast<std::size_t>(-1)};
std::atomic<std::size_t> FailureCount{0};

} // namespace

TFailingAllocation::TFailingAllocation(std::size_t bytes) noexcept {
    FailFrom = bytes;
}

TFailingAllocation::~TFailingAllocation() {
    FailFrom = static_cast<std::size_t>(-1);
}

std::size_t TFailingAllocation::Failures() noexcept {
    return FailureCount;
}

} // namespace zeltrovan::testing

// The replaceable global allocation and deallocation functions, on malloc and free alone so
// that a sanitizer sees matching pairs.
void* operator new(std::size_t size) {
    if (size >= zeltrovan::testing::FailFrom) {
        ++zeltrovan::testing::FailureCount;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

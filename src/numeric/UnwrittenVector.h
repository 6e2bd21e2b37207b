#pragma once

#include "numeric/LargePages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace zeltrovan {

// An allocator whose resize leaves the new elements unwritten. A transform's arrays of points
// are filled by the threads right after; a zeroing pass before would touch every page first on
// one thread, and the page faults alone cost more than the transform for 10^7 points.
template <class T> struct TUnwrittenAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = TUnwrittenAllocator<U>; };
    TUnwrittenAllocator() noexcept = default;
    template <class U> TUnwrittenAllocator(const TUnwrittenAllocator<U>&) noexcept {}

    // Aligned for vector loads, and a large array in huge pages: its pages are first touched
    // by the threads filling it, and a fault a huge page is a 512th of the small pages' count.
    T* allocate(std::size_t count) {
        if (count > SIZE_MAX / sizeof(T)) {
            throw std::bad_alloc();
        }
        static_assert(alignof(T) <= SimdAlignment);
        return static_cast<T*>(AllocateAligned(count * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    template <class U> void construct(U*) noexcept {
        static_assert(std::is_trivially_destructible_v<U> && std::is_trivially_copyable_v<U>,
                      "only values whose bytes are the whole of them are left unwritten");
    }
    template <class U, class... TArguments> void construct(U* place, TArguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<TArguments>(arguments)...);
    }
};

template <class T> using TUnwrittenVector = std::vector<T, TUnwrittenAllocator<T>>;

} // namespace zeltrovan

/*
 * Append gets room from Reserve before it copies, and the members change only after the mapping
 * succeeds, so a throw leaves the bytes held so far intact.
 */
#include "import/LineBuffer.h"

#include <cstring>
#include <new>
#include <sys/mman.h>

namespace zeltrovan {

namespace {

constexpr std::size_t FirstCapacity = 64 * 1024;

} // namespace

TLineBuffer::~TLineBuffer() {
    if (FData != nullptr) {
        ::munmap(FData, FCapacity);
    }
}

void TLineBuffer::Reserve(std::size_t size) {
    std::size_t capacity = FCapacity == 0 ? FirstCapacity : FCapacity;
    // A size of 200000 takes the capacity from 65536 through 131072 to 262144.
    while (capacity < size) {
        if (capacity > static_cast<std::size_t>(-1) / 2) {
            throw std::bad_alloc();
        }
        capacity *= 2;
    }
    void* const grown = FData == nullptr ? ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                         : ::mremap(FData, FCapacity, capacity, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) {
        throw std::bad_alloc();
    }
    FData = static_cast<char*>(grown);
    FCapacity = capacity;
}

void TLineBuffer::Append(const char* first, const char* last) {
    const auto count = static_cast<std::size_t>(last - first);
    // FSize never exceeds FCapacity, so this subtraction cannot wrap, while FSize + count could.
    if (count > FCapacity - FSize) {
        if (count > static_cast<std::size_t>(-1) - FSize) {
            throw std::bad_alloc();
        }
        Reserve(FSize + count);
    }
    // An empty piece may come first, while FData is still null, and memcpy must not get a null
    // pointer.
    if (count != 0) {
        std::memcpy(FData + FSize, first, count);
    }
    FSize += count;
}

} // namespace zeltrovan

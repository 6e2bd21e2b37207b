#pragma once

#include <cstddef>
#include <string_view>

namespace zeltrovan {

// Bytes of one line that runs across blocks of the file. The memory is a mapping of its own
// that grows geometrically in place or by moving its pages, never by copying them, so that a
// line of any length costs about its own size while it is read. Growth that cannot be had
// throws std::bad_alloc.
class TLineBuffer {
  public:
    TLineBuffer() = default;
    ~TLineBuffer();
    TLineBuffer(const TLineBuffer&) = delete;
    TLineBuffer& operator=(const TLineBuffer&) = delete;

    void Clear() noexcept { FSize = 0; }
    void Append(const char* first, const char* last);
    std::string_view View() const noexcept { return {FData, FSize}; }

  private:
    void Reserve(std::size_t size);

    char* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
};

} // namespace zeltrovan

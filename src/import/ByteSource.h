#pragma once

#include <cstddef>
#include <cstdint>

namespace zeltrovan {

// The bytes of a data file in sequence, under the line reader: a regular file, a stream
// (standard input, a FIFO, a pipe) or a compressed file's inflated content.
class TByteSource {
  public:
    virtual ~TByteSource() = default;

    // Up to size bytes, at least one while any is left; 0 at the end. Failures throw
    // TFileError.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
    // How far the reading has come in the file as it lies on disk, against its size; a total
    // of 0 where the size is not known (a stream).
    virtual std::uint64_t BytesTaken() const noexcept = 0;
    virtual std::uint64_t BytesTotal() const noexcept = 0;
};

} // namespace zeltrovan

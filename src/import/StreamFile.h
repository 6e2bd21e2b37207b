#pragma once

#include "import/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zeltrovan {

// A data file read as a stream, as it comes: standard input ("-"), a FIFO or a pipe. There
// is no snapshot of a size and no lock; the reading ends where the writer closes it.
// Opening a FIFO waits for its writer. Failures throw TFileError naming the file.
class TStreamFile : public TByteSource {
  public:
    static constexpr std::string_view StandardInputName = "-";

    explicit TStreamFile(std::string name);
    ~TStreamFile() override;
    TStreamFile(const TStreamFile&) = delete;
    TStreamFile& operator=(const TStreamFile&) = delete;

    std::size_t Read(char* buffer, std::size_t size) override;
    std::uint64_t BytesTaken() const noexcept override { return FTaken; }
    std::uint64_t BytesTotal() const noexcept override { return 0; }

    // The first count bytes, or fewer where the stream ends before; Read gives them again.
    std::string_view Peek(std::size_t count);

  private:
    std::size_t ReadDescriptor(char* buffer, std::size_t size);

    std::string FName;
    int FDescriptor = -1;
    bool FOwnsDescriptor = false;
    std::uint64_t FTaken = 0;
    // Bytes peeked at and not yet read.
    std::string FPeeked;
};

// Whether name is read as a stream: standard input's name or a FIFO (a pipe named in /dev/fd
// is one too). Any other name, also one that cannot be looked at, is left to TDataFile.
bool IsStreamName(const std::string& name) noexcept;

} // namespace zeltrovan

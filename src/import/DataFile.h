#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeltrovan {

// A data file opened for reading only, under a shared advisory lock so that a program writing
// it under a lock keeps out while it is read. The descriptor is released by the destructor on
// every path. Failures throw TFileError naming the file and the system's reason.
class TDataFile {
  public:
    // Opens name relative to the current directory. An empty name, a missing or unreadable
    // file, anything but a regular file, and a file locked for writing all fail.
    explicit TDataFile(std::string name);
    ~TDataFile();
    TDataFile(const TDataFile&) = delete;
    TDataFile& operator=(const TDataFile&) = delete;

    // Reads up to size bytes; 0 only at the end of the file.
    std::size_t Read(char* buffer, std::size_t size);

    const std::string& Name() const noexcept { return FName; }
    // Bytes in the file when it was opened.
    std::uint64_t Size() const noexcept { return FSize; }

  private:
    std::string FName;
    std::uint64_t FSize = 0;
    int FDescriptor = -1;
};

} // namespace zeltrovan

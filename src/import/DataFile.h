#pragma once

#include "import/ByteSource.h"
#include "model/Failure.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeltrovan {

// The file came to its end before the size it had when it was opened: it was truncated or
// rewritten while it was read. Goes to the general error report, never to a message box.
class TFileChangedError : public TFileError {
  public:
    using TFileError::TFileError;
};

// A data file opened for reading only, as a snapshot of its size at the open: bytes appended
// later are not read. It is held under shared advisory locks of both kinds (a POSIX record
// lock and a flock lock), so that a program writing it under either keeps out while it is
// read. The descriptor is released by the destructor on every path. Failures throw TFileError
// naming the file and the system's reason.
class TDataFile : public TByteSource {
  public:
    // Opens name as given, relative to the current directory or absolute, of any length. An
    // empty name, a missing or unreadable file, anything but a regular file, and a file locked
    // for writing all fail.
    explicit TDataFile(std::string name);
    // A regular file that holds all the bytes of content, a stream or an inflated file read
    // once, so that they can be read again and at any offset: an unnamed temporary file (in
    // TMPDIR, else /tmp), gone with this object. name is the content's, for messages. Memory:
    // one buffer of the copy; disk: the bytes.
    TDataFile(std::string name, TByteSource& content);
    ~TDataFile() override;
    TDataFile(const TDataFile&) = delete;
    TDataFile& operator=(const TDataFile&) = delete;

    // Reads up to size bytes in sequence; 0 only once Size() bytes have been read. Throws
    // TFileChangedError when the file ends before that.
    std::size_t Read(char* buffer, std::size_t size) override;
    // Reads size bytes at offset, all of them below Size(), without moving the sequential
    // position; safe from several threads at once. Fewer only where the file ends before
    // Size(), which the caller reports by FailChanged once it has used the bytes before.
    std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) const;
    // Throws TFileChangedError.
    [[noreturn]] void FailChanged() const;

    const std::string& Name() const noexcept { return FName; }
    // Bytes in the file when it was opened: the part of it that a reading takes.
    std::uint64_t Size() const noexcept { return FSize; }
    // Bytes handed out by Read so far.
    std::uint64_t BytesTaken() const noexcept override { return FPosition; }
    std::uint64_t BytesTotal() const noexcept override { return FSize; }

  private:
    [[noreturn]] void ThrowReadFailure(int error) const;

    std::string FName;
    std::uint64_t FSize = 0;
    std::uint64_t FPosition = 0;
    int FDescriptor = -1;
};

} // namespace zeltrovan

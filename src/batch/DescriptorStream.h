#pragma once

#include <array>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace zeltrovan::batch {

// An output buffer over a file descriptor that it does not own. The first failed write
// keeps its errno and fails every later one, so the stream's state and the reason agree.
class TDescriptorBuffer : public std::streambuf {
  public:
    // error: an errno to fail with from the start (a descriptor that was closed), or 0.
    explicit TDescriptorBuffer(int descriptor, int error = 0);
    int Error() const { return FError; }

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    bool Drain();

    int FDescriptor;
    int FError;
    std::array<char, 1 << 16> FBuffer{};
};

class TDescriptorStream : public std::ostream {
  public:
    explicit TDescriptorStream(int descriptor, int error = 0);

  private:
    TDescriptorBuffer FBuffer;
};

// Writes every byte to descriptor, again after an interruption; false with errno set when a
// write fails.
bool WriteWhole(int descriptor, std::string_view bytes);

// Why writing to stream failed: the errno text when it writes through a descriptor.
std::string WriteFailureReason(const std::ostream& stream);

} // namespace zeltrovan::batch

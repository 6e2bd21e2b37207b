/*
 * Gathers stream output in a 64 KiB buffer and writes it to a descriptor when the buffer fills or
 * the stream is flushed. The first errno is kept, so later drains fail too and the reason can be
 * read back from the stream. Only overflow and sync drain, so flush before destroying the stream.
 */
#include "batch/DescriptorStream.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace zeltrovan::batch {

TDescriptorBuffer::TDescriptorBuffer(int descriptor, int error) : FDescriptor(descriptor), FError(error) {
    setp(FBuffer.data(), FBuffer.data() + FBuffer.size());
}

bool TDescriptorBuffer::Drain() {
    const char* next = pbase();
    while (FError == 0 && next < pptr()) {
        const ssize_t written = ::write(FDescriptor, next, static_cast<std::size_t>(pptr() - next));
        if (written >= 0) {
            // A write may take only part: 4096 of 65536 bytes leaves 61440 for the next pass.
            next += written;
        } else if (errno != EINTR) {
            FError = errno;
        }
    }
    // Emptied after a failure too, so the unwritten bytes are dropped, not retried.
    setp(FBuffer.data(), FBuffer.data() + FBuffer.size());
    return FError == 0;
}

TDescriptorBuffer::int_type TDescriptorBuffer::overflow(int_type c) {
    if (!Drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    // An eof argument asks only for a drain; returning it unchanged would signal failure.
    return traits_type::not_eof(c);
}

int TDescriptorBuffer::sync() {
    return Drain() ? 0 : -1;
}

TDescriptorStream::TDescriptorStream(int descriptor, int error)
    : std::ostream(nullptr), FBuffer(descriptor, error) {
    // The base is built before FBuffer, so the buffer is attached here; rdbuf also clears the
    // badbit set by the null buffer.
    rdbuf(&FBuffer);
}

bool WriteWhole(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno != EINTR) {
            return false;
        }
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    return true;
}

std::string WriteFailureReason(const std::ostream& stream) {
    const auto* buffer = dynamic_cast<const TDescriptorBuffer*>(stream.rdbuf());
    if (buffer == nullptr || buffer->Error() == 0) {
        return "writing failed";
    }
    return std::error_code(buffer->Error(), std::generic_category()).message();
}

} // namespace zeltrovan::batch

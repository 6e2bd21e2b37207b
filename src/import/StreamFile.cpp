/*
 * Reads a descriptor front to back, with a small buffer that allows a look ahead. Peek fills
 * FPeeked, and Read drains it before going back to the descriptor, so the bytes keep their order.
 */
#include "import/StreamFile.h"

#include "import/LongPath.h"
#include "model/Failure.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeltrovan {

TStreamFile::TStreamFile(std::string name) : FName(std::move(name)) {
    if (FName == StandardInputName) {
        FDescriptor = STDIN_FILENO;
        return;
    }
    FDescriptor = OpenPath(FName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (FDescriptor < 0) {
        throw TFileError("Cannot open file \"" + FName + "\": " + std::strerror(errno));
    }
    // Standard input leaves this false, so the destructor closes only what was opened here.
    FOwnsDescriptor = true;
}

TStreamFile::~TStreamFile() {
    if (FOwnsDescriptor) {
        ::close(FDescriptor);
    }
}

std::size_t TStreamFile::ReadDescriptor(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(FDescriptor, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        // A signal can interrupt the call before any byte arrives; that is no failure, and the
        // read is tried again.
        if (errno != EINTR) {
            throw TFileError("Cannot read file \"" + FName + "\": " + std::strerror(errno));
        }
    }
}

std::string_view TStreamFile::Peek(std::size_t count) {
    while (FPeeked.size() < count) {
        char bytes[64];
        // A pipe may hand over less than asked, hence the loop: with count 2 and one byte
        // received, the next pass asks for 1.
        const std::size_t got = ReadDescriptor(bytes, std::min(sizeof bytes, count - FPeeked.size()));
        if (got == 0) {
            break;
        }
        FPeeked.append(bytes, got);
    }
    return std::string_view(FPeeked).substr(0, count);
}

std::size_t TStreamFile::Read(char* buffer, std::size_t size) {
    std::size_t got = 0;
    if (!FPeeked.empty()) {
        // The result can be short before the end of the stream: 2 peeked bytes and a size of 4096
        // give 2.
        got = std::min(size, FPeeked.size());
        std::memcpy(buffer, FPeeked.data(), got);
        FPeeked.erase(0, got);
    } else {
        got = ReadDescriptor(buffer, size);
    }
    // Counted here and not in Peek, so peeked bytes count once, when they are handed out.
    FTaken += got;
    return got;
}

bool IsStreamName(const std::string& name) noexcept {
    if (name == TStreamFile::StandardInputName) {
        return true;
    }
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

} // namespace zeltrovan

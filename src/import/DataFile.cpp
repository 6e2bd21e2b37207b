#include "import/DataFile.h"

#include "model/Failure.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeltrovan {

namespace {

[[noreturn]] void ThrowOpenFailure(const std::string& name, const std::string& reason) {
    throw TFileError("Cannot open file \"" + name + "\": " + reason);
}

std::string SystemReason(int error) {
    return std::strerror(error);
}

} // namespace

TDataFile::TDataFile(std::string name) : FName(std::move(name)) {
    if (FName.empty()) {
        throw TFileError("Cannot open the data file: no file has been chosen");
    }
    // Non-blocking so that opening a FIFO cannot wait for a writer; such files are refused
    // below anyway.
    FDescriptor = ::open(FName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (FDescriptor < 0) {
        ThrowOpenFailure(FName, SystemReason(errno));
    }
    try {
        struct stat status {};
        if (::fstat(FDescriptor, &status) != 0) {
            ThrowOpenFailure(FName, SystemReason(errno));
        }
        if (!S_ISREG(status.st_mode)) {
            ThrowOpenFailure(FName, S_ISDIR(status.st_mode) ? SystemReason(EISDIR) : "not a regular file");
        }
        FSize = static_cast<std::uint64_t>(status.st_size);
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        // Only a conflicting lock refuses the file: where the file system keeps no locks
        // (ENOLCK and the like) the file is read without one.
        if (::fcntl(FDescriptor, F_SETLK, &lock) != 0 && (errno == EACCES || errno == EAGAIN)) {
            ThrowOpenFailure(FName, "the file is locked for writing by another program");
        }
    } catch (...) {
        ::close(FDescriptor);
        throw;
    }
}

TDataFile::~TDataFile() {
    // Closing the descriptor also drops the lock.
    ::close(FDescriptor);
}

std::size_t TDataFile::Read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(FDescriptor, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            throw TFileError("Cannot read file \"" + FName + "\": " + SystemReason(errno));
        }
    }
}

} // namespace zeltrovan

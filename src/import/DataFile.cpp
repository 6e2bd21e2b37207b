#include "import/DataFile.h"

#include "import/ImportMessages.h"
#include "import/LongPath.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zeltrovan {

namespace {

[[noreturn]] void ThrowOpenFailure(const std::string& name, const std::string& reason) {
    throw TFileError(CannotOpenFile(name, reason));
}

std::string SystemReason(int error) {
    return std::strerror(error);
}

bool LockConflict(int error) {
    return error == EACCES || error == EAGAIN || error == EWOULDBLOCK;
}

// A record lock over the whole file. An open-file-description lock where the system has them:
// it conflicts with writers' POSIX locks like a classic one, but belongs to this descriptor
// alone, so that another thread of this process closing the same file does not drop it.
bool TakeRecordLock(int descriptor) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(descriptor, F_OFD_SETLK, &lock) == 0) {
        return true;
    }
    if (errno == EINVAL) {
        lock.l_pid = 0;
        if (::fcntl(descriptor, F_SETLK, &lock) == 0) {
            return true;
        }
    }
    // Only a conflicting lock refuses the file: where the file system keeps no locks (ENOLCK
    // and the like) the file is read without one.
    return !LockConflict(errno);
}

bool TakeFlockLock(int descriptor) {
    return ::flock(descriptor, LOCK_SH | LOCK_NB) == 0 || !LockConflict(errno);
}

} // namespace

TDataFile::TDataFile(std::string name) : FName(std::move(name)) {
    if (FName.empty()) {
        throw TFileError(std::string(NoDataFileChosen));
    }
    // Non-blocking so that opening a FIFO cannot wait for a writer; such files are refused
    // below anyway.
    FDescriptor = OpenPath(FName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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
        if (!TakeRecordLock(FDescriptor) || !TakeFlockLock(FDescriptor)) {
            ThrowOpenFailure(FName, "the file is locked for writing by another program");
        }
        // Taken under the locks: a writer that held one until a moment ago has finished.
        if (::fstat(FDescriptor, &status) != 0) {
            ThrowOpenFailure(FName, SystemReason(errno));
        }
        FSize = static_cast<std::uint64_t>(status.st_size);
    } catch (...) {
        ::close(FDescriptor);
        throw;
    }
}

namespace {

// A new file of no name, open for reading and writing, in the temporary folder.
int UnnamedFile(const std::string& name) {
    const char* const folder = std::getenv("TMPDIR");
    const std::string directory = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    const int descriptor = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        return descriptor;
    }
    // A file system without unnamed files: a named one, unlinked at once.
    std::string pattern = directory + "/zeltrovan-XXXXXX";
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named < 0) {
        throw TFileError(CannotCopyFile(name, SystemReason(errno)));
    }
    ::unlink(pattern.c_str());
    return named;
}

} // namespace

TDataFile::TDataFile(std::string name, TByteSource& content) : FName(std::move(name)) {
    FDescriptor = UnnamedFile(FName);
    try {
        std::vector<char> buffer(std::size_t{1} << 20);
        for (std::size_t got; (got = content.Read(buffer.data(), buffer.size())) != 0;) {
            for (std::size_t done = 0; done != got;) {
                const ssize_t written = ::write(FDescriptor, buffer.data() + done, got - done);
                if (written < 0 && errno != EINTR) {
                    throw TFileError(CannotCopyFile(FName, SystemReason(errno)));
                }
                done += written > 0 ? static_cast<std::size_t>(written) : 0;
            }
            FSize += got;
        }
        if (::lseek(FDescriptor, 0, SEEK_SET) != 0) {
            throw TFileError(CannotCopyFile(FName, SystemReason(errno)));
        }
    } catch (...) {
        ::close(FDescriptor);
        throw;
    }
}

TDataFile::~TDataFile() {
    // Closing the descriptor also drops the locks.
    ::close(FDescriptor);
}

void TDataFile::FailChanged() const {
    throw TFileChangedError(FileChangedWhileRead(FName, FSize));
}

void TDataFile::ThrowReadFailure(int error) const {
    throw TFileError(CannotReadFile(FName, SystemReason(error)));
}

std::size_t TDataFile::Read(char* buffer, std::size_t size) {
    const std::uint64_t left = FSize - FPosition;
    if (left == 0) {
        return 0;
    }
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
    for (;;) {
        const ssize_t got = ::read(FDescriptor, buffer, size);
        if (got > 0) {
            FPosition += static_cast<std::uint64_t>(got);
            return static_cast<std::size_t>(got);
        }
        if (got == 0) {
            FailChanged();
        }
        if (errno != EINTR) {
            ThrowReadFailure(errno);
        }
    }
}

std::size_t TDataFile::ReadAt(char* buffer, std::size_t size, std::uint64_t offset) const {
    std::size_t done = 0;
    while (done != size) {
        const ssize_t got =
            ::pread(FDescriptor, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            ThrowReadFailure(errno);
        }
    }
    return done;
}

} // namespace zeltrovan

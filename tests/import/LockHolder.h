#pragma once

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zeltrovan::testing {

// The two ways a writer may lock a file: a POSIX record lock, or a whole-file flock lock.
enum class TLockKind { Record, Flock };

inline const char* NameOf(TLockKind kind) {
    return kind == TLockKind::Record ? "record lock" : "flock lock";
}

// A child process holds a write lock on the file until told to let go; locks of this process
// would not conflict with its own.
class TWriteLockHolder {
  public:
    explicit TWriteLockHolder(const std::filesystem::path& path, TLockKind kind = TLockKind::Record) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        FChild = ::fork();
        if (FChild == 0) {
            // Only the parent may hold the release pipe's write end, so that closing it ends
            // the wait below.
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(path.c_str(), O_RDWR);
            bool locked = false;
            if (fd >= 0 && kind == TLockKind::Record) {
                struct flock lock {};
                lock.l_type = F_WRLCK;
                lock.l_whence = SEEK_SET;
                locked = ::fcntl(fd, F_SETLK, &lock) == 0;
            } else if (fd >= 0) {
                locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            }
            const char status = locked ? 'y' : 'n';
            (void)!::write(ready[1], &status, 1);
            char go;
            (void)!::read(release[0], &go, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        FRelease = release[1];
        char status = 'n';
        (void)!::read(ready[0], &status, 1);
        ::close(ready[0]);
        Locked = status == 'y';
    }

    ~TWriteLockHolder() {
        ::close(FRelease);
        if (FChild > 0) {
            ::waitpid(FChild, nullptr, 0);
        }
    }

    TWriteLockHolder(const TWriteLockHolder&) = delete;
    TWriteLockHolder& operator=(const TWriteLockHolder&) = delete;

    bool Locked = false;

  private:
    pid_t FChild = -1;
    int FRelease = -1;
};

} // namespace zeltrovan::testing

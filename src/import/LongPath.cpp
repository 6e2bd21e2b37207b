#include "import/LongPath.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace zeltrovan {

namespace {

// Closes a descriptor on every path out of the walk, keeping errno as the failure left it.
class TFolder {
  public:
    explicit TFolder(int descriptor) noexcept : FDescriptor(descriptor) {}
    ~TFolder() { Close(); }
    TFolder(const TFolder&) = delete;
    TFolder& operator=(const TFolder&) = delete;

    int Get() const noexcept { return FDescriptor; }
    void Replace(int descriptor) noexcept {
        Close();
        FDescriptor = descriptor;
    }

  private:
    void Close() noexcept {
        if (FDescriptor >= 0 && FDescriptor != AT_FDCWD) {
            const int kept = errno;
            ::close(FDescriptor);
            errno = kept;
        }
    }
    int FDescriptor;
};

int OpenByParts(const char* name, int flags) noexcept {
    TFolder folder(*name == '/' ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC) : AT_FDCWD);
    if (folder.Get() == -1) {
        return -1;
    }
    const char* part = name;
    for (;;) {
        while (*part == '/') {
            ++part;
        }
        const char* const end = std::strchr(part, '/');
        const std::size_t length = end == nullptr ? std::strlen(part) : static_cast<std::size_t>(end - part);
        if (length > NAME_MAX) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const std::string piece(part, length);
        const char* rest = part + length;
        while (*rest == '/') {
            ++rest;
        }
        if (*rest == '\0') {
            // The last part, opened as asked; a trailing slash stays so that a file named as
            // a folder fails as it would in one piece.
            const std::string last = end == nullptr ? piece : piece + '/';
            return ::openat(folder.Get(), last.empty() ? "." : last.c_str(), flags);
        }
        const int next = ::openat(folder.Get(), piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (next < 0) {
            return -1;
        }
        folder.Replace(next);
        part = rest;
    }
}

} // namespace

int OpenPath(const char* name, int flags) noexcept {
    const int descriptor = ::open(name, flags);
    if (descriptor >= 0 || errno != ENAMETOOLONG) {
        return descriptor;
    }
    return OpenByParts(name, flags);
}

} // namespace zeltrovan

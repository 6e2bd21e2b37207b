#include "batch/AtomicOutput.h"

#include "batch/BatchTexts.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>

namespace zeltrovan::batch {

namespace {

// As many links as the kernel follows in one name before it says ELOOP.
constexpr int MostLinks = 40;

std::string ErrorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// "sub/", "." and ".." can only be folders, whether or not they exist.
bool NamesAFolder(std::string_view path) {
    const std::string_view last = path.substr(path.rfind('/') + 1);
    return last.empty() || last == "." || last == "..";
}

// The name the symbolic links starting at path end at, which need not exist; nullopt with
// errno set when a link cannot be read.
std::optional<std::string> FollowLinks(std::string path) {
    for (int hop = 0; hop < MostLinks; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            return errno == ENOENT ? std::optional(path) : std::nullopt;
        }
        if (!S_ISLNK(status.st_mode)) {
            return path;
        }
        std::array<char, PATH_MAX> link{};
        const ssize_t size = ::readlink(path.c_str(), link.data(), link.size());
        if (size < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(size) == link.size()) {
            errno = ENAMETOOLONG;
            return std::nullopt;
        }
        const std::string target(link.data(), static_cast<std::size_t>(size));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    errno = ELOOP;
    return std::nullopt;
}

constexpr std::string_view TemporaryPrefix = ".zeltrovan-batch-";

// The file open on descriptor, under /proc: an unnamed file is linked through it.
std::string DescriptorPath(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

// The writer's process id, then random letters. Short enough for any folder's names: the
// target's own name may already use all of them.
std::string TemporaryName(const std::string& folder) {
    constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> letter(0, Letters.size() - 1);
    std::string name = folder + "/" + std::string(TemporaryPrefix) + std::to_string(::getpid()) + "-";
    for (int i = 0; i < 10; ++i) {
        name += Letters[letter(random)];
    }
    return name;
}

// Removes the named temporaries in folder whose writer has gone without removing them (a
// SIGKILL, a crash): those whose process id no process has. A name without an id, or one whose
// id a process has again, is left alone.
void RemoveDeadWritersTemporaries(const std::string& folder) {
    DIR* const listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(TemporaryPrefix)) {
            continue;
        }
        const std::string_view rest = name.substr(TemporaryPrefix.size());
        pid_t writer = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), writer);
        if (error != std::errc() || writer <= 0 || end == rest.data() + rest.size() || *end != '-') {
            continue;
        }
        if (::kill(writer, 0) != 0 && errno == ESRCH) {
            ::unlinkat(::dirfd(listing), entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

// Whether the folder keeps others from replacing the file (the sticky bit of /tmp): its owner
// and the folder's may, and a process that may override it; anyone the file lets write may
// still write into it.
bool RenameRefused(const std::string& folder, const struct stat& file) {
    struct stat status {};
    const uid_t user = ::geteuid();
    return ::stat(folder.c_str(), &status) == 0 && (status.st_mode & S_ISVTX) != 0 && file.st_uid != user &&
           status.st_uid != user && user != 0;
}

// Gives the file on descriptor the extended attributes of the file at path, the access lists
// among them; each the process may not set (another's security label) is left out.
void CopyAttributes(const std::string& path, int descriptor) {
    const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size <= 0) {
        return;
    }
    std::string names(static_cast<std::size_t>(size), '\0');
    const ssize_t listed = ::listxattr(path.c_str(), names.data(), names.size());
    if (listed <= 0) {
        return;
    }
    names.resize(static_cast<std::size_t>(listed));
    std::string value;
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const char* const name = names.c_str() + at;
        const ssize_t length = ::getxattr(path.c_str(), name, nullptr, 0);
        if (length < 0) {
            continue;
        }
        value.resize(static_cast<std::size_t>(length));
        const ssize_t got = ::getxattr(path.c_str(), name, value.data(), value.size());
        if (got >= 0) {
            [[maybe_unused]] const int set =
                ::fsetxattr(descriptor, name, value.data(), static_cast<std::size_t>(got), 0);
        }
    }
}

// Blocks the ending signals while a temporary file is created and put under watch, so no
// signal finds it created and not yet watched.
class TEndingSignalsBlocked {
  public:
    TEndingSignalsBlocked() {
        sigset_t ending;
        sigemptyset(&ending);
        for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
            sigaddset(&ending, signal);
        }
        ::pthread_sigmask(SIG_BLOCK, &ending, &FBefore);
    }
    ~TEndingSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &FBefore, nullptr); }
    TEndingSignalsBlocked(const TEndingSignalsBlocked&) = delete;
    TEndingSignalsBlocked& operator=(const TEndingSignalsBlocked&) = delete;

  private:
    sigset_t FBefore;
};

// Waits for the whole-file locks that readers of a data file test for (a record lock and a
// flock), so that no reading sees a half-copied file and two runs never copy into one file at
// once. 0, or the error; a file system that keeps no locks is written without them.
int LockForWriting(int descriptor) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    int locked = ::fcntl(descriptor, F_OFD_SETLKW, &lock);
    if (locked != 0 && errno == EINVAL) {
        locked = ::fcntl(descriptor, F_SETLKW, &lock);
    }
    if (locked != 0 && errno != ENOLCK) {
        return errno;
    }
    if (::flock(descriptor, LOCK_EX) != 0 && errno != ENOLCK) {
        return errno;
    }
    return 0;
}

// Room for size bytes in the file, claimed before a byte of it changes, so that a full disk
// refuses the copy instead of cutting the old contents short. 0, or the error; a file system
// that cannot reserve is copied into unreserved.
int ReserveSpace(int descriptor, off_t size) {
    if (size == 0 || ::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, size) == 0) {
        return 0;
    }
    return errno == EOPNOTSUPP || errno == ENOSYS ? 0 : errno;
}

// Writes the whole of source over target from its start, then cuts target to that length and
// syncs it. 0, or the error that stopped it.
int CopyAll(int target, int source, off_t size) {
    std::array<char, 1 << 16> block{};
    for (off_t offset = 0; offset < size;) {
        const ssize_t got = ::pread(source, block.data(), block.size(), offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0 ? EIO : errno;
        }
        if (!WriteWhole(target, std::string_view(block.data(), static_cast<std::size_t>(got)))) {
            return errno;
        }
        offset += got;
    }
    if (::ftruncate(target, size) != 0 || ::fsync(target) != 0) {
        return errno;
    }
    return 0;
}

// Replaces the contents of target, a file other names share, by those of source: under the
// writers' lock, with the room reserved first and the ending signals held off until the copy
// is whole. 0, or the error.
int OverwriteWith(int target, int source) {
    struct stat status {};
    if (::fstat(source, &status) != 0) {
        return errno;
    }
    if (const int error = LockForWriting(target); error != 0) {
        return error;
    }
    if (const int error = ReserveSpace(target, status.st_size); error != 0) {
        return error;
    }
    const TEndingSignalsBlocked blocked;
    return CopyAll(target, source, status.st_size);
}

} // namespace

std::optional<TFileIdentity> IdentityOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return TFileIdentity{status.st_dev, status.st_ino};
}

std::optional<TFileIdentity> IdentityOf(int descriptor) {
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) {
        return std::nullopt;
    }
    return TFileIdentity{status.st_dev, status.st_ino};
}

TAtomicOutput::TAtomicOutput(std::string path) : FPath(std::move(path)) {
    if (NamesAFolder(FPath)) {
        FNamesNoFile = true;
        FProblem = texts::OutputNamesAFolder(FPath);
        return;
    }
    // stat follows every link, the kernel's own under /proc (/dev/stdout) too.
    struct stat status {};
    const bool exists = ::stat(FPath.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) {
        Fail(errno);
        return;
    }
    if (exists && S_ISDIR(status.st_mode)) {
        FNamesNoFile = true;
        FProblem = texts::OutputNamesAFolder(FPath);
        return;
    }
    if (exists && !S_ISREG(status.st_mode)) {
        WriteThrough(0);
        return;
    }
    const std::optional<std::string> target = FollowLinks(FPath);
    if (!target) {
        Fail(errno);
        return;
    }
    FTarget = *target;
    if (!exists) {
        CreateTemporary();
        return;
    }
    struct stat named {};
    if (::stat(FTarget.c_str(), &named) != 0 || named.st_dev != status.st_dev ||
        named.st_ino != status.st_ino) {
        // A link whose text names no longer its file (a /proc link to a deleted file): the
        // file itself is all there is to write to.
        WriteThrough(O_TRUNC);
        return;
    }
    // The rename would replace a file the shell's '>' could not write.
    if (::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0) {
        Fail(errno);
        return;
    }
    FReplaced = TFileIdentity{status.st_dev, status.st_ino};
    FMode = status.st_mode & 07777;
    FOwner = status.st_uid;
    FGroup = status.st_gid;
    FInPlace = status.st_nlink > 1 || RenameRefused(FolderOf(FTarget), status);
    CreateTemporary();
}

TAtomicOutput::~TAtomicOutput() {
    FStream.reset();
    if (!FTemporary.empty() && !FCommitted) {
        ::unlink(FTemporary.c_str());
    }
    FCleanup.reset();
    if (FDescriptor >= 0) {
        ::close(FDescriptor);
    }
}

void TAtomicOutput::Fail(int error) {
    FProblem = texts::CannotWriteOutput(FPath, ErrorText(error));
}

void TAtomicOutput::WriteThrough(int flags) {
    FDescriptor = ::open(FPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags);
    if (FDescriptor < 0) {
        Fail(errno);
        return;
    }
    FStream.emplace(FDescriptor);
}

void TAtomicOutput::CreateTemporary() {
    const std::string folder = FolderOf(FTarget);
    RemoveDeadWritersTemporaries(folder);
    // Unnamed where the file system allows, so that no end of the process, a SIGKILL
    // included, can leave it behind; linked under a name through /proc at the commit.
    FDescriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (FDescriptor >= 0 && ::access(DescriptorPath(FDescriptor).c_str(), F_OK) == 0) {
        FUnnamed = true;
        FStream.emplace(FDescriptor);
        return;
    }
    if (FDescriptor >= 0) {
        ::close(FDescriptor);
        FDescriptor = -1;
    }
    if (NameTemporary([](const std::string& name, int& descriptor) {
            descriptor = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            return descriptor >= 0;
        })) {
        FStream.emplace(FDescriptor);
        return;
    }
    // A folder that is there and takes no file (/proc, a read-only mount) is said as such: the
    // bare reason would name the target, which is there, and a kernel's folder that makes
    // no new files says so by "No such file or directory".
    const int error = errno;
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
        FProblem = texts::CannotWriteOutput(
            FPath,
            texts::FolderTakesNoFile(folder, error == ENOENT ? texts::MakesNoNewFiles : ErrorText(error)));
    }
}

bool TAtomicOutput::NameTemporary(bool (*make)(const std::string& name, int& descriptor)) {
    const std::string folder = FolderOf(FTarget);
    // Ten random letters collide once in 8e17 names; a few tries cover a crowded folder.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = TemporaryName(folder);
        const TEndingSignalsBlocked blocked;
        if (make(name, FDescriptor)) {
            FTemporary = std::move(name);
            FCleanup.emplace(FTemporary);
            return true;
        }
        if (errno != EEXIST) {
            Fail(errno);
            return false;
        }
    }
    Fail(EEXIST);
    errno = EEXIST;
    return false;
}

bool TAtomicOutput::CopyIntoTarget() {
    // Opened without O_TRUNC: the old contents stay whole until the new ones are sure to fit.
    const int target = ::open(FTarget.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (target < 0) {
        Fail(errno);
        return false;
    }
    const int error = OverwriteWith(target, FDescriptor);
    const bool closed = ::close(target) == 0;
    if (error != 0 || !closed) {
        Fail(error != 0 ? error : errno);
        return false;
    }
    return true;
}

bool TAtomicOutput::Commit() {
    FStream->flush();
    if (!*FStream) {
        FProblem = texts::CannotWriteOutput(FPath, WriteFailureReason(*FStream));
        return false;
    }
    if (FTemporary.empty() && !FUnnamed) {
        FCommitted = true;
        return true;
    }
    if (FReplaced) {
        // The owner first: changing it clears the set-user-ID bits that the mode then restores.
        [[maybe_unused]] const int owned = ::fchown(FDescriptor, FOwner, FGroup);
        if (::fchmod(FDescriptor, FMode) != 0) {
            Fail(errno);
            return false;
        }
        CopyAttributes(FTarget, FDescriptor);
    }
    // Synced before the rename, so that a crash cannot leave the name on an empty file.
    if (::fsync(FDescriptor) != 0) {
        Fail(errno);
        return false;
    }
    if (FInPlace) {
        if (!CopyIntoTarget()) {
            return false;
        }
    } else if (FUnnamed && !NameTemporary([](const std::string& name, int& descriptor) {
                   return ::linkat(AT_FDCWD, DescriptorPath(descriptor).c_str(), AT_FDCWD, name.c_str(),
                                   AT_SYMLINK_FOLLOW) == 0;
               })) {
        return false;
    } else if (::rename(FTemporary.c_str(), FTarget.c_str()) != 0) {
        Fail(errno);
        return false;
    } else {
        FCommitted = true;
    }
    // The folder holds the rename: synced too, or the new name may not survive a crash.
    const int folder = ::open(FolderOf(FTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = folder >= 0 && (::fsync(folder) == 0 || errno == EINVAL);
    const int error = errno;
    if (folder >= 0) {
        ::close(folder);
    }
    if (!synced) {
        Fail(error);
    }
    return synced;
}

} // namespace zeltrovan::batch

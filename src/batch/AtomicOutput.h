#pragma once

#include "batch/DescriptorStream.h"
#include "batch/SignalCleanup.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace zeltrovan::batch {

// Which file a name stands for, whatever the path that leads to it.
struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const TFileIdentity&) const = default;
};

// The identity of the file path names, after its links; nullopt when there is none.
std::optional<TFileIdentity> IdentityOf(const std::string& path);
// The identity of the file open on descriptor; nullopt when it is closed.
std::optional<TFileIdentity> IdentityOf(int descriptor);

// A result file that appears whole or not at all. The name is looked at when the object is
// made, before anything is read: symbolic links are followed to the file they end at, and a
// folder is refused. A regular file, or a new name, is written under a short random name in
// the same folder (created exclusively, its mode from the umask), synced and renamed over the
// target by Commit, which gives it the replaced file's mode and, as far as the process may,
// its owner; a file with other hard links is rewritten in place from the complete temporary
// instead, so the links keep sharing it: under the lock readers of data files test for, with
// its room reserved before its first byte changes and the ending signals held off until the
// copy is whole. A device, FIFO or other special file is written
// through as it is. Dropped without Commit, the temporary file is removed, also when a
// signal ends the process, and the target is left as it was.
class TAtomicOutput {
  public:
    explicit TAtomicOutput(std::string path);
    ~TAtomicOutput();
    TAtomicOutput(const TAtomicOutput&) = delete;
    TAtomicOutput& operator=(const TAtomicOutput&) = delete;

    // False when the target cannot be written; Problem then says why, and NamesNoFile tells a
    // name that cannot be a file (a command-line error) from a refusal of the system.
    bool IsOpen() const { return FStream.has_value(); }
    bool NamesNoFile() const { return FNamesNoFile; }
    const std::string& Problem() const { return FProblem; }
    // The regular file the result replaces, when there is one.
    const std::optional<TFileIdentity>& Replaced() const { return FReplaced; }

    std::ostream& Stream() { return *FStream; }
    // Flushes, syncs and renames; false with Problem set when any of it failed.
    bool Commit();

  private:
    void Fail(int error);
    void WriteThrough(int flags);
    void CreateTemporary();
    bool CopyIntoTarget();

    std::string FPath;   // as given, for the messages
    std::string FTarget; // where the links end
    std::string FTemporary;
    int FDescriptor = -1;
    std::optional<TSignalCleanup> FCleanup;
    std::optional<TDescriptorStream> FStream;
    std::optional<TFileIdentity> FReplaced;
    // The replaced file's mode and owner, given to the temporary before the rename.
    mode_t FMode = 0;
    uid_t FOwner = 0;
    gid_t FGroup = 0;
    bool FHardLinked = false;
    bool FCommitted = false;
    bool FNamesNoFile = false;
    std::string FProblem;
};

} // namespace zeltrovan::batch

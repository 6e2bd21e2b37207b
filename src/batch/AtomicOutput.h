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
// folder is refused. A regular file, or a new name, is written to a temporary in the same
// folder (its mode from the umask): unnamed (O_TMPFILE) where the file system allows and
// linked under a short random name at the commit, else created under that name exclusively.
// Commit syncs it, gives it the replaced file's mode, extended attributes and, as far as the
// process may, owner, and renames it over the target; a named temporary left by a writer that
// died is removed by the next run writing to that folder. A file with other hard links, or
// one its sticky folder lets no one but its owner replace, is rewritten in place from the
// complete temporary instead, so the links keep sharing it: under the lock readers of data
// files test for, with its room reserved before its first byte changes and the ending signals
// held off until the copy is whole. A device, FIFO or other special file is written through as
// it is. Dropped without Commit, the temporary file is removed, also when a signal ends the
// process, and the target is left as it was.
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
    // Makes a temporary under a new random name with make, ending signals held off, and
    // watches the name; false with Problem set when make failed for any reason but the name.
    bool NameTemporary(bool (*make)(const std::string& name, int& descriptor));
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
    // Rewritten in place: other hard links share the file, or its folder lets no one else
    // replace it (the sticky bit).
    bool FInPlace = false;
    bool FUnnamed = false; // an O_TMPFILE temporary, until NameTemporary links it
    bool FCommitted = false;
    bool FNamesNoFile = false;
    std::string FProblem;
};

} // namespace zeltrovan::batch

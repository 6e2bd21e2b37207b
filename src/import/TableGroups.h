#pragma once

#include "import/DataFile.h"
#include "import/ReadOptions.h"
#include "import/ReadSource.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltrovan {

// Most groups one table may hold, and most runs of rows (rows of one group that follow each
// other) over all its groups: the index of a table stays far below the points of a group.
inline constexpr std::size_t MostTableGroups = 100'000;
inline constexpr std::size_t MostTableRuns = 1'000'000;

// The rows of one group: its key (the group field's text) and where its runs of lines lie.
struct TTableGroup {
    std::string Key;
    struct TRun {
        std::uint64_t Offset;
        std::uint64_t Size;
    };
    std::vector<TRun> Runs;
};

// A delimited table's groups in order of first appearance. Prefix is what comes before the
// first data line (skipped lines, comments, the header line), which each group's content
// repeats so that it reads as a file of its own would. Problem, when not empty, is why the
// table cannot be grouped; nothing else is then set.
struct TTableGroups {
    std::uint64_t PrefixSize = 0;
    std::vector<TTableGroup> Groups;
    std::string Problem;
};

// Which field groups the rows, and how the table's lines are laid out.
struct TGroupingRule {
    std::string GroupBy; // a field's number, or a name of the header line
    TDelimitedFields Fields;
    TFieldNames FieldNames{};
    std::int32_t Skip = 0; // lines before any other
    // Bytes of the table a thread indexes at a time, and holds while it reads the runs in them
    // ahead; the index does not depend on it.
    std::uint64_t PartBytes = std::uint64_t{1} << 20;
};

// A run of rows that a part of the index found whole, with a line of another group before
// and after it and no other run of its group in the part: its group's bytes while no other run
// of the group turns up, the bytes a TGroupBytes of such a group would give.
struct TRunAhead {
    std::string_view Key;
    TTableGroup::TRun Run;
    TByteSource& Bytes;
};
using TReadAhead = std::function<void(const TRunAhead&)>;

// One pass over the table, recording each group's runs of lines; a blank line, a comment or a
// line too short to hold the group field belongs to the run it stands in. Parts of the file
// are indexed on up to `threads` threads and joined in order, so the index does not depend on
// them. Memory: the keys and runs, bounded by MostTableGroups and MostTableRuns (and each
// thread's part by the same), beyond which the table is refused with a message that says so,
// and a part a thread. A stream or a compressed table is first read into a temporary copy
// (TReadSource::KeepCopy), on disk, which the groups are then read from.
//
// Where ahead is given, each part's whole runs are handed to it on the part's thread from the
// bytes the index read, while the part is in memory: a table sorted by its group field is then
// read once. A group whose Runs are that one run has the bytes ahead was given; one whose rows
// turn up elsewhere too must be read again.
TTableGroups IndexTableGroups(TReadSource& source, const TGroupingRule& rule, unsigned threads = 1,
                              const TReadAhead& ahead = {});

// The bytes a reading of group number `group` takes, read from the file as they are asked
// for: the prefix, then its runs, each ending in a line end. Memory: one block of the line
// reader, never the group's rows.
class TGroupBytes : public TByteSource {
  public:
    TGroupBytes(const TDataFile& file, const TTableGroups& groups, std::size_t group);
    // The prefix from the file, then one run already in memory (run, valid while this is read).
    TGroupBytes(const TDataFile& file, std::uint64_t prefixSize, std::string_view run);

    std::size_t Read(char* buffer, std::size_t size) override;
    std::uint64_t BytesTaken() const noexcept override { return FTaken; }
    // The prefix's and the runs' bytes, without the line ends given after them.
    std::uint64_t BytesTotal() const noexcept override { return FTotal; }

  private:
    const TDataFile& FFile;
    std::vector<TTableGroup::TRun> FParts; // the prefix, then the runs
    const char* FMemory = nullptr;         // where the runs after the prefix lie, if in memory
    std::size_t FPart = 0;
    std::uint64_t FAt = 0; // in the part
    char FLast = '\n';     // the last byte given
    std::uint64_t FTaken = 0;
    std::uint64_t FTotal = 0;
};

} // namespace zeltrovan

#pragma once

#include "import/DataFile.h"
#include "import/ReadOptions.h"
#include "import/ReadSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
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
};

// One pass over a regular, uncompressed file (source.Seekable()), recording each group's runs
// of lines; a blank line, a comment or a line too short to hold the group field belongs to
// the run it stands in. Parts of the file are indexed on up to `threads` threads and joined in
// order, so the index does not depend on them. Memory: the keys and runs, bounded by
// MostTableGroups and MostTableRuns (and each thread's part by the same), beyond which the
// table is refused with a message that says so.
TTableGroups IndexTableGroups(TReadSource& source, const TGroupingRule& rule, unsigned threads = 1);

// The bytes a reading of group number `group` takes, read from the file as they are asked
// for: the prefix, then its runs, each ending in a line end. Memory: one block of the line
// reader, never the group's rows.
class TGroupBytes : public TByteSource {
  public:
    TGroupBytes(const TDataFile& file, const TTableGroups& groups, std::size_t group);

    std::size_t Read(char* buffer, std::size_t size) override;
    std::uint64_t BytesTaken() const noexcept override { return FTaken; }
    // The prefix's and the runs' bytes, without the line ends given after them.
    std::uint64_t BytesTotal() const noexcept override { return FTotal; }

  private:
    const TDataFile& FFile;
    std::vector<TTableGroup::TRun> FParts; // the prefix, then the runs
    std::size_t FPart = 0;
    std::uint64_t FAt = 0; // in the part
    char FLast = '\n';     // the last byte given
    std::uint64_t FTaken = 0;
    std::uint64_t FTotal = 0;
};

} // namespace zeltrovan

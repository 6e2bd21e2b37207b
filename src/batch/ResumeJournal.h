#pragma once

#include "batch/BatchOptions.h"
#include "batch/SummaryRun.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zeltrovan::batch {

// What tells that a data file is still the one a row was made from.
struct TFileStamp {
    std::uint64_t Size = 0;
    std::int64_t ModifiedNanoseconds = 0;
    bool operator==(const TFileStamp&) const = default;
};

// The stamp of the regular file at path; nullopt for standard input ("-"), a FIFO or a file
// that cannot be looked at, whose rows are never kept.
std::optional<TFileStamp> StampOf(const std::string& path);

// The rows of a survey kept beside its output file, a file's rows as soon as they are written,
// so that a run killed at any moment is taken up where it stopped (--resume). Each file's
// entry goes in one write with its length first: a write cut short by the end of the process
// is found at the next opening and dropped. The rows are kept as their fields, so the output
// they make again is that of the first run to the byte, in any format.
class TResumeJournal {
  public:
    // The journal of the output file at outputPath, named after it in its folder, for rows
    // made under options. Entries of an earlier run under the same row options are loaded;
    // under others the journal starts again. Problem is set when it cannot be used, such as
    // while another run resumes the same output.
    TResumeJournal(const std::string& outputPath, const TBatchOptions& options);
    ~TResumeJournal();
    TResumeJournal(const TResumeJournal&) = delete;
    TResumeJournal& operator=(const TResumeJournal&) = delete;

    const std::string& Problem() const { return FProblem; }
    // The rows kept for file, when its stamp is still theirs; each entry is taken once.
    std::optional<std::vector<TSummaryRow>> Take(const std::string& file,
                                                 const std::optional<TFileStamp>& stamp);
    // Adds a file's rows; false with Problem set when they could not be written.
    bool Keep(const std::string& file, const TFileStamp& stamp, const std::vector<TSummaryRow>& rows);

  private:
    struct TEntry {
        TFileStamp Stamp;
        std::vector<TSummaryRow> Rows;
    };
    void Load(const std::string& header);

    std::string FPath;
    int FDescriptor = -1;
    std::multimap<std::string, TEntry> FEntries;
    std::string FProblem;
};

} // namespace zeltrovan::batch

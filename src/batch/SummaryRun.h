#pragma once

#include "batch/FileChain.h"
#include "batch/TerminalProgress.h"
#include "output/RecordWriter.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace zeltrovan::batch {

// The names of a summary row's fields, in their order; with the periodogram's columns when it
// ran (--method, --bootstrap, --components), with skipped when it counts the rows left out
// (--fields, --missing), and with series in a run over tables of many series (--group-by).
std::vector<std::string> SummaryColumns(bool periodogram = false, bool countingSkipped = false,
                                        bool grouped = false);
// The columns of a run under options.
std::vector<std::string> SummaryColumns(const TBatchOptions& options);

// A summary row, a field for each column, and its file's exit status alone. A file has one
// row, or one a component found when the periodogram ran.
struct TSummaryRow {
    std::vector<TRecordField> Fields;
    int Status = ExitCompleted;
};

// The rows of one file's result, each a field for each of SummaryColumns(periodogram): one, or
// one a component its periodogram found. The program's own lines about the file (hint) follow
// its note. grouped: the rows have the column series, which shows series.
std::vector<TSummaryRow> SummaryRowsOf(const std::string& file, const TFileResult& result,
                                       const std::string& hint, bool periodogram,
                                       bool countingSkipped = false, bool grouped = false,
                                       std::string_view series = {});

// Where the rows of a run of many files go, all on the thread that started the run.
class TSummaryRows {
  public:
    virtual ~TSummaryRows() = default;
    // While waiting for the next row: done of total files have finished. An exception thrown
    // here ends the run, once the files already started have finished, and comes out of it.
    virtual void FilesDone(std::size_t done, std::size_t total) = 0;
    // Each row, in the order of the files (a file's components in their order).
    virtual void Take(TSummaryRow row) = 0;
};

// Runs the chain on every file, `jobs` files at once (or, under --group-by, on every series
// of each file in turn, side by side), each on its own working data, and hands
// each row to rows in the order of files as soon as the rows before it are handed on. One
// file's failure is its row and never stops the others.
void RunSummaryRows(const TChainSettings& settings, const std::vector<std::string>& files, unsigned jobs,
                    TSummaryRows& rows);

// Writes the rows of RunSummaryRows to out in the options' format. Returns the run's exit
// status: the most serious of the files' (MoreSerious).
int RunSummary(const TChainSettings& settings, const std::vector<std::string>& files, unsigned jobs,
               std::ostream& out, TTerminalProgress& progress);

} // namespace zeltrovan::batch

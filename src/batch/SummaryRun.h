#pragma once

#include "batch/FileChain.h"
#include "batch/TerminalProgress.h"
#include "output/CatalogueWriter.h"
#include "output/RecordWriter.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zeltrovan::batch {

class TResumeJournal;

// The names of a summary row's fields, in their order; with the periodogram's columns when it
// ran (--method, --bootstrap, --components), with those of --terms (terms, peak_to_peak,
// relation) when it fits harmonics, with the box search's when it ran in its place (--method
// bls), with the phase-folding statistic's (power, fap, fap_bootstrap) for --method pdm or ce,
// with skipped when it counts the rows left out (--fields, --missing), and with series in a
// run over tables of many series (--group-by).
struct TShownColumns {
    bool Periodogram = false;
    bool CountingSkipped = false;
    bool Harmonics = false;
    bool Box = false;
    bool Folding = false;
    bool Grouped = false;
    bool Bands = false; // --method multiband
};
std::vector<std::string> SummaryColumns(TShownColumns shown = {});
// The columns a run under options shows.
TShownColumns ShownColumns(const TBatchOptions& options);
// The same columns with the type each has in a catalogue.
std::vector<TCatalogueColumn> CatalogueColumns(TShownColumns shown);

// A summary row, a field for each column, and its file's exit status alone. A file has one
// row, or one a component found when the periodogram ran.
struct TSummaryRow {
    std::vector<TRecordField> Fields;
    int Status = ExitCompleted;
};

// The rows of one file's result, each a field for each of SummaryColumns(shown): one, or
// one a component its periodogram or box search found. The program's own lines about the file
// (hint) follow its note; series fills the column series, the row's key in a table of many.
std::vector<TSummaryRow> SummaryRowsOf(const std::string& file, const TFileResult& result,
                                       const std::string& hint, TShownColumns shown,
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
// With a journal, a file whose rows it keeps is not run again, and the rows of each file that
// runs are added to it as they are handed on.
void RunSummaryRows(const TChainSettings& settings, const std::vector<std::string>& files, unsigned jobs,
                    TSummaryRows& rows, TResumeJournal* journal = nullptr);

// Writes the rows of RunSummaryRows to out in the options' format. Returns the run's exit
// status: the most serious of the files' (MoreSerious) as SummaryStatus counts them.
int RunSummary(const TChainSettings& settings, const std::vector<std::string>& files, unsigned jobs,
               std::ostream& out, TTerminalProgress& progress, TResumeJournal* journal = nullptr);

// Writes the rows of RunSummaryRows into catalogue, each with its file's size and modification
// time and the options text, and commits them. The run's exit status as RunSummary's; a
// failed write of the catalogue is Problem of catalogue.
int RunCatalogue(const TChainSettings& settings, const std::vector<std::string>& files, unsigned jobs,
                 TCatalogueWriter& catalogue, const std::string& optionsText, TTerminalProgress& progress,
                 TResumeJournal* journal = nullptr);

// Writes a summary row's fields into catalogue with its file's size and modification time (as
// they are now; empty for no regular file) and the options text; throws with the catalogue's
// problem when the write failed.
void AddCatalogueRow(TCatalogueWriter& catalogue, std::vector<TRecordField> fields,
                     const std::string& optionsText);

// The options of a catalogue's rows, from the command line's arguments: all but the data files,
// which are the rows' own, and those that change no row (where they go, how many at once, the
// exit status, --resume).
std::string CatalogueOptions(const std::vector<std::string>& args, const TBatchOptions& options);

// The columns of a catalogue: the summary's, then the file's size, modification time and the
// options that made the row.
std::vector<TCatalogueColumn> CatalogueTable(TShownColumns shown);

} // namespace zeltrovan::batch

#include "batch/SummaryRun.h"

#include "batch/BatchTexts.h"
#include "import/FitsTable.h"
#include "import/ImportMessages.h"
#include "import/ProcessFile.h"
#include "import/TableGroups.h"
#include "model/ErrorReportText.h"
#include "model/Parallel.h"
#include "model/UsableCpus.h"

#include <algorithm>

namespace zeltrovan::batch {

namespace {

// Message boxes and own lines of a file in a summary run: only what the row shows is kept.
class TDiscardingSink : public TMessageSink {
  public:
    void ShowMessage(const std::string&) override {}
};

class TCollectingSink : public TMessageSink {
  public:
    void ShowMessage(const std::string& text) override {
        Text += Text.empty() ? "" : "\n";
        Text += text;
    }
    std::string Text;
};

std::string StopNote(const TPrewhitening& found) {
    switch (found.Stop) {
    case TPrewhiteningStop::NoiseByFap:
        return texts::PrewhiteningStoppedByFap(found.Components.size());
    case TPrewhiteningStop::NoiseBySnr:
        return texts::PrewhiteningStoppedBySnr(found.Components.size());
    case TPrewhiteningStop::NotConverged:
        return std::string(texts::FitNotConverged);
    case TPrewhiteningStop::AllFound:
        break;
    }
    return {};
}

// What one row is made from: its file's result and, where the periodogram found components,
// one of them.
struct TRowSource {
    const std::string& File;
    std::string_view Series; // its key in a table of many series; empty for a file of one
    const TFileResult& Result;
    const std::string& Note;
    const TFoundComponent* Component = nullptr;
    std::size_t Index = 0; // the component's place among the file's, from 0
    bool Fitted = false;   // whether the component's fit settled
};

// Which runs show a column: every run, a run that finds components, one that counts the
// rows left out (--fields, --missing), or one over tables of many series (--group-by).
enum class TColumnRuns : std::uint8_t { Every, Periodogram, CountingSkipped, Grouped };

// A column of the summary: its name and how a row's field is filled.
struct TSummaryColumn {
    std::string_view Name;
    TColumnRuns Runs;
    TRecordField (*Fill)(const TRowSource&);
};

// Which columns a run shows.
struct TShownColumns {
    bool Periodogram = false;
    bool CountingSkipped = false;
    bool Grouped = false;
};

TRecordField Whole(std::size_t n) {
    return TRecordField{static_cast<std::int64_t>(n)};
}

TRecordField Optional(const std::optional<double>& value) {
    return value ? TRecordField{*value} : TRecordField{};
}

TRecordField Text(const std::string& text) {
    return text.empty() ? TRecordField{} : TRecordField{text};
}

// A field of the row's component; empty without one.
template <auto Value> TRecordField OfComponent(const TRowSource& row) {
    return row.Component != nullptr ? TRecordField{Value(*row.Component)} : TRecordField{};
}

// A field of the row's component's fit; empty where the fit did not settle.
template <auto Value> TRecordField OfFit(const TRowSource& row) {
    return row.Fitted ? OfComponent<Value>(row) : TRecordField{};
}

// The bar of the largest amplitude; a later component's peak in the residuals' spectrum.
std::optional<std::pair<double, double>> BestPeak(const TRowSource& row) {
    if (row.Component != nullptr && row.Index > 0) {
        return std::pair{row.Component->GridPeriod, row.Component->GridAmplitude};
    }
    return row.Result.Best;
}

using TComponent = const TFoundComponent&;

// Every column in the order of a row.
constexpr TSummaryColumn Columns[] = {
    {"file", TColumnRuns::Every, [](const TRowSource& row) { return TRecordField{row.File}; }},
    {"series", TColumnRuns::Grouped, [](const TRowSource& row) { return Text(std::string(row.Series)); }},
    {"points", TColumnRuns::Every, [](const TRowSource& row) { return Whole(row.Result.Points); }},
    {"skipped", TColumnRuns::CountingSkipped,
     [](const TRowSource& row) { return TRecordField{static_cast<std::int64_t>(row.Result.Skipped)}; }},
    {"reading", TColumnRuns::Every,
     [](const TRowSource& row) {
         const std::optional<TReadEnd>& end = row.Result.ReadEnd;
         return end ? TRecordField{std::string(ReadEndName(*end))} : TRecordField{};
     }},
    {"removed", TColumnRuns::Every,
     [](const TRowSource& row) { return row.Result.Removed ? Whole(*row.Result.Removed) : TRecordField{}; }},
    {"deriv_mean", TColumnRuns::Every, [](const TRowSource& row) { return Optional(row.Result.DerivMean); }},
    {"best_period", TColumnRuns::Every,
     [](const TRowSource& row) {
         const auto best = BestPeak(row);
         return best ? TRecordField{best->first} : TRecordField{};
     }},
    {"best_amplitude", TColumnRuns::Every,
     [](const TRowSource& row) {
         const auto best = BestPeak(row);
         return best ? TRecordField{best->second} : TRecordField{};
     }},
    {"component", TColumnRuns::Periodogram,
     [](const TRowSource& row) { return row.Component != nullptr ? Whole(row.Index + 1) : TRecordField{}; }},
    {"power", TColumnRuns::Periodogram, OfComponent<[](TComponent c) { return Optional(c.Power); }>},
    {"fap", TColumnRuns::Periodogram, OfComponent<[](TComponent c) { return Optional(c.Fap); }>},
    {"fap_bootstrap", TColumnRuns::Periodogram,
     OfComponent<[](TComponent c) { return Optional(c.FapBootstrap); }>},
    {"snr", TColumnRuns::Periodogram, OfComponent<[](TComponent c) { return c.Snr; }>},
    {"fit_period", TColumnRuns::Periodogram, OfFit<[](TComponent c) { return 1 / c.Fit.Frequency; }>},
    {"fit_period_error", TColumnRuns::Periodogram,
     OfFit<[](TComponent c) { return c.Error.Frequency / (c.Fit.Frequency * c.Fit.Frequency); }>},
    {"fit_amplitude", TColumnRuns::Periodogram, OfFit<[](TComponent c) { return c.Fit.Amplitude; }>},
    {"fit_amplitude_error", TColumnRuns::Periodogram, OfFit<[](TComponent c) { return c.Error.Amplitude; }>},
    {"fit_phase", TColumnRuns::Periodogram, OfFit<[](TComponent c) { return c.Fit.Phase; }>},
    {"fit_phase_error", TColumnRuns::Periodogram, OfFit<[](TComponent c) { return c.Error.Phase; }>},
    {"status", TColumnRuns::Every,
     [](const TRowSource& row) { return TRecordField{std::int64_t{row.Result.Status}}; }},
    {"note", TColumnRuns::Every, [](const TRowSource& row) { return Text(row.Note); }},
};

bool Shown(const TSummaryColumn& column, TShownColumns shown) {
    switch (column.Runs) {
    case TColumnRuns::Periodogram:
        return shown.Periodogram;
    case TColumnRuns::CountingSkipped:
        return shown.CountingSkipped;
    case TColumnRuns::Grouped:
        return shown.Grouped;
    case TColumnRuns::Every:
        break;
    }
    return true;
}

// The fields of one row, a field for each column shown.
std::vector<TRecordField> FieldsOf(const TRowSource& source, TShownColumns shown) {
    std::vector<TRecordField> fields;
    for (const TSummaryColumn& column : Columns) {
        if (Shown(column, shown)) {
            fields.push_back(column.Fill(source));
        }
    }
    return fields;
}

// Lines joined by line feeds, empty ones left out.
std::string Joined(const std::string& first, const std::string& second) {
    return first.empty() || second.empty() ? first + second : first + "\n" + second;
}

// The rows of one file, each with the file's status.
std::vector<TSummaryRow> RunOne(const TChainSettings& settings, const std::string& file) {
    TWorkData data;
    TDiscardingSink messages;
    TCollectingSink hint;
    const TFileResult result = RunFileChain(data, settings, file, messages, hint, nullptr);
    return SummaryRowsOf(file, result, hint.Text, settings.Options.Periodogram,
                         settings.Options.CountSkipped);
}

// The row of a table that cannot be split into its series.
void TakeRefusedTable(const TBatchOptions& options, const std::string& file, int status,
                      const std::string& note, TSummaryRows& rows) {
    TFileResult result;
    result.Status = status;
    result.Note = note;
    for (TSummaryRow& row :
         SummaryRowsOf(file, result, {}, options.Periodogram, options.CountSkipped, true)) {
        rows.Take(std::move(row));
    }
}

// The series of one table, on the CPUs the run gives the table: one pass indexes the rows of
// each series, and each series is then read alone from its runs into its own working data,
// so that memory holds the index and the series under way, never the table. Their rows come
// in the order the series first appear.
void RunTableSeries(const TChainSettings& settings, const std::string& file, unsigned jobs,
                    TSummaryRows& rows) {
    const TBatchOptions& options = settings.Options;
    if (!options.Fields) {
        TakeRefusedTable(options, file, ExitStopped, std::string(texts::GroupByNeedsFields), rows);
        return;
    }
    try {
        TReadSource source(file, true);
        if (StartsAsFits(source.Head(FitsMagicBytes))) {
            TakeRefusedTable(options, file, ExitStopped, std::string(texts::GroupByNotFits), rows);
            return;
        }
        const TGroupingRule rule{options.GroupBy, *options.Fields, options.FieldNames,
                                 SkipCount(options.Boxes.Edit7)};
        // The run planned the table's CPUs for files of its size: its series, each far smaller,
        // take one each.
        const unsigned threads =
            std::min(std::max(jobs, 1u) * std::max(settings.Threads, 1u), UsableCpuCount());
        TChainSettings seriesSettings = settings;
        seriesSettings.Threads = 1;
        const TTableGroups groups = IndexTableGroups(source, rule, threads);
        if (!groups.Problem.empty()) {
            TakeRefusedTable(options, file, ExitStopped, groups.Problem, rows);
            return;
        }
        const TDataFile& disk = *source.Seekable();
        // A slot a series: its rows are all a slot keeps once the series is read, so that no
        // thread waits for a slot while the rows before are written.
        std::vector<std::vector<TSummaryRow>> finished(groups.Groups.size());
        TOrderedWork work;
        work.Count = groups.Groups.size();
        work.Slots = finished.size();
        work.Make = [&](std::size_t group, std::size_t slot) {
            TGroupBytes bytes(disk, groups, group);
            TWorkData data;
            TDiscardingSink messages;
            TCollectingSink hint;
            const TFileResult result =
                RunFileChain(data, seriesSettings, file, messages, hint, nullptr, &bytes);
            finished[slot] = SummaryRowsOf(file, result, hint.Text, options.Periodogram, options.CountSkipped,
                                           true, groups.Groups[group].Key);
        };
        work.Consume = [&](std::size_t, std::size_t slot) {
            for (TSummaryRow& row : finished[slot]) {
                rows.Take(std::move(row));
            }
            finished[slot].clear();
        };
        work.Waiting = [&](std::size_t made) { rows.FilesDone(made, groups.Groups.size()); };
        RunOrdered(work, threads);
    } catch (const std::exception& failure) {
        TakeRefusedTable(options, file, ExitFailure, ErrorReportText(failure.what()), rows);
    }
}

class TWrittenRows : public TSummaryRows {
  public:
    TWrittenRows(std::ostream& out, const TTextFormatRules& rules, const TBatchOptions& options,
                 TTerminalProgress& progress)
        : FWriter(out, rules, SummaryColumns(options)), FProgress(progress) {}
    void FilesDone(std::size_t done, std::size_t total) override { FProgress.FilesDone(done, total); }
    void Take(TSummaryRow row) override {
        FWriter.Write(row.Fields);
        Status = MoreSerious(Status, row.Status);
    }
    // Ends the run as the format does (JSON Lines' closing object).
    void Finish() { FWriter.Finish({}, Status); }
    int Status = ExitCompleted;

  private:
    TRecordWriter FWriter;
    TTerminalProgress& FProgress;
};

} // namespace

std::vector<std::string> SummaryColumns(bool periodogram, bool countingSkipped, bool grouped) {
    std::vector<std::string> names;
    for (const TSummaryColumn& column : Columns) {
        if (Shown(column, {periodogram, countingSkipped, grouped})) {
            names.emplace_back(column.Name);
        }
    }
    return names;
}

std::vector<std::string> SummaryColumns(const TBatchOptions& options) {
    return SummaryColumns(options.Periodogram, options.CountSkipped, !options.GroupBy.empty());
}

std::vector<TSummaryRow> SummaryRowsOf(const std::string& file, const TFileResult& result,
                                       const std::string& hint, bool periodogram, bool countingSkipped,
                                       bool grouped, std::string_view series) {
    const TShownColumns shown{periodogram, countingSkipped, grouped};
    const std::string note = Joined(result.Note, hint);
    if (!periodogram || !result.Periodogram || result.Periodogram->Components.empty()) {
        return {{FieldsOf({file, series, result, note}, shown), result.Status}};
    }
    const TPrewhitening& found = *result.Periodogram;
    const std::size_t count = found.Components.size();
    const std::string lastNote = Joined(note, StopNote(found));
    std::vector<TSummaryRow> rows;
    for (std::size_t k = 0; k < count; ++k) {
        const bool last = k + 1 == count;
        const TRowSource source{
            file, series, result, last ? lastNote : note, &found.Components[k], k, found.Converged || !last};
        rows.push_back({FieldsOf(source, shown), result.Status});
    }
    return rows;
}

void RunSummaryRows(const TChainSettings& settings, const std::vector<std::string>& files, unsigned jobs,
                    TSummaryRows& rows) {
    // Rows are made on the threads as files come free, and handed on in the order given as
    // soon as every row before them is.
    std::vector<std::vector<TSummaryRow>> finished(files.size());
    TOrderedWork work;
    work.Count = files.size();
    work.Slots = files.size();
    // A row shows the components the options ask for.
    TChainSettings rowSettings = settings;
    rowSettings.FindComponents = settings.Options.Periodogram;
    if (!settings.Options.GroupBy.empty()) {
        for (const std::string& file : files) {
            RunTableSeries(rowSettings, file, jobs, rows);
        }
        return;
    }
    work.Make = [&](std::size_t file, std::size_t) { finished[file] = RunOne(rowSettings, files[file]); };
    work.Consume = [&](std::size_t file, std::size_t) {
        for (TSummaryRow& row : finished[file]) {
            rows.Take(std::move(row));
        }
        finished[file].clear();
    };
    work.Waiting = [&](std::size_t made) { rows.FilesDone(made, files.size()); };
    RunOrdered(work, std::max(jobs, 1u));
}

int RunSummary(const TChainSettings& settings, const std::vector<std::string>& files, unsigned jobs,
               std::ostream& out, TTerminalProgress& progress) {
    TWrittenRows rows(out, {settings.Options.Format, settings.Options.Digits}, settings.Options, progress);
    RunSummaryRows(settings, files, jobs, rows);
    progress.Wipe();
    rows.Finish();
    return rows.Status;
}

} // namespace zeltrovan::batch

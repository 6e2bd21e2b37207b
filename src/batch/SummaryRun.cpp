#include "batch/SummaryRun.h"

#include "batch/BatchTexts.h"
#include "batch/MultibandStep.h"
#include "batch/NoteReasons.h"
#include "batch/ResumeJournal.h"
#include "import/FitsTable.h"
#include "import/ImportMessages.h"
#include "import/ProcessFile.h"
#include "import/TableGroups.h"
#include "model/ErrorReportText.h"
#include "model/Parallel.h"
#include "model/UsableCpus.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace zeltrovan::batch {

namespace {

// Message boxes and own lines of a file in a summary run: only what the row shows is kept.
class TDiscardingSink : public TMessageSink {
  public:
    void ShowMessage(const std::string&) override {}
};

// Joins the texts with line breaks between them and none at the end, because the result becomes
// part of a row's note.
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
        return texts::PrewhiteningStoppedUnsettled(found.Components.size());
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
    std::size_t Index = 0;          // the component's place among the file's, from 0
    const TFoundBox* Box = nullptr; // or the box search's
};

// Which runs show a column: every run, a run that finds components, one that finds them with
// their harmonics (--terms), one that counts the rows left out (--fields, --missing), a box
// search (Box), or more than one kind of search: the periodogram or the box search (Ranked),
// either of them or a phase-folding statistic (Searching), the periodogram or a phase-folding
// statistic (Significance), one over tables of many series (--group-by: Grouped), or the
// multiband periodogram (Bands).
enum class TColumnRuns : std::uint8_t {
    Every,
    Periodogram,
    Harmonics,
    CountingSkipped,
    Box,
    Ranked,
    Searching,
    Significance,
    Grouped,
    Bands,
};

// A column of the summary: its name and how a row's field is filled.
struct TSummaryColumn {
    std::string_view Name;
    TColumnType Type; // in a catalogue
    TColumnRuns Runs;
    TRecordField (*Fill)(const TRowSource&);
};

TRecordField Whole(std::size_t n) {
    return TRecordField{static_cast<std::int64_t>(n)};
}

// An absent value becomes an empty field rather than being left out, which would shift the fields
// after it into the wrong columns.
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

// An error of the row's component's fit; empty where the fit did not settle.
template <auto Value> TRecordField OfFitError(const TRowSource& row) {
    const bool settled = row.Component != nullptr && !row.Component->Flags.Has(TComponentFlag::NotConverged);
    return settled ? OfComponent<Value>(row) : TRecordField{};
}

// A measure of the colour of the file's final residuals, in each of its components' rows.
template <double TNoiseColour::*Measure> TRecordField OfNoise(const TRowSource& row) {
    return row.Component != nullptr ? TRecordField{row.Result.Periodogram->Noise.*Measure} : TRecordField{};
}

// The bar of the largest amplitude; a later component's peak in the residuals' spectrum.
std::optional<std::pair<double, double>> BestPeak(const TRowSource& row) {
    if (row.Box != nullptr) {
        return std::pair{row.Box->Period, row.Box->Fit.Depth};
    }
    if (row.Component != nullptr && row.Index > 0) {
        return std::pair{row.Component->GridPeriod, row.Component->GridAmplitude};
    }
    return row.Result.Best;
}

using TComponent = const TFoundComponent&;

// A field of the row's box; empty without one.
template <auto Value> TRecordField OfBox(const TRowSource& row) {
    return row.Box != nullptr ? TRecordField{Value(*row.Box)} : TRecordField{};
}

using TBox = const TFoundBox&;

// Every column in the order of a row.
constexpr TSummaryColumn Columns[] = {
    {"file", TColumnType::Text, TColumnRuns::Every,
     [](const TRowSource& row) { return TRecordField{row.File}; }},
    {"series", TColumnType::Text, TColumnRuns::Grouped,
     [](const TRowSource& row) { return Text(std::string(row.Series)); }},
    {"points", TColumnType::Integer, TColumnRuns::Every,
     [](const TRowSource& row) { return Whole(row.Result.Points); }},
    {"skipped", TColumnType::Integer, TColumnRuns::CountingSkipped,
     [](const TRowSource& row) { return TRecordField{static_cast<std::int64_t>(row.Result.Skipped)}; }},
    {"reading", TColumnType::Text, TColumnRuns::Every,
     [](const TRowSource& row) {
         const std::optional<TReadEnd>& end = row.Result.ReadEnd;
         return end ? TRecordField{std::string(ReadEndName(*end))} : TRecordField{};
     }},
    {"removed", TColumnType::Integer, TColumnRuns::Every,
     [](const TRowSource& row) { return row.Result.Removed ? Whole(*row.Result.Removed) : TRecordField{}; }},
    {"deriv_mean", TColumnType::Real, TColumnRuns::Every,
     [](const TRowSource& row) { return Optional(row.Result.DerivMean); }},
    {"best_period", TColumnType::Real, TColumnRuns::Every,
     [](const TRowSource& row) {
         const auto best = BestPeak(row);
         return best ? TRecordField{best->first} : TRecordField{};
     }},
    {"best_amplitude", TColumnType::Real, TColumnRuns::Every,
     [](const TRowSource& row) {
         const auto best = BestPeak(row);
         return best ? TRecordField{best->second} : TRecordField{};
     }},
    {"component", TColumnType::Integer, TColumnRuns::Ranked,
     [](const TRowSource& row) {
         return row.Component != nullptr || row.Box != nullptr ? Whole(row.Index + 1) : TRecordField{};
     }},
    {"power", TColumnType::Real, TColumnRuns::Searching,
     [](const TRowSource& row) {
         if (row.Box != nullptr) {
             return TRecordField{row.Box->Fit.Power};
         }
         return row.Component != nullptr ? OfComponent<[](TComponent c) { return Optional(c.Power); }>(row)
                                         : Optional(row.Result.Statistic);
     }},
    {"fap", TColumnType::Real, TColumnRuns::Significance,
     [](const TRowSource& row) {
         return row.Component != nullptr ? OfComponent<[](TComponent c) { return Optional(c.Fap); }>(row)
                                         : Optional(row.Result.StatisticFap);
     }},
    {"fap_bootstrap", TColumnType::Real, TColumnRuns::Significance,
     [](const TRowSource& row) {
         return row.Component != nullptr
                    ? OfComponent<[](TComponent c) { return Optional(c.FapBootstrap); }>(row)
                    : Optional(row.Result.StatisticBootstrap);
     }},
    {"snr", TColumnType::Real, TColumnRuns::Periodogram,
     OfComponent<[](TComponent c) { return Optional(c.Snr); }>},
    {"snr_median", TColumnType::Real, TColumnRuns::Periodogram,
     OfComponent<[](TComponent c) { return Optional(c.SnrMedian); }>},
    {"significant", TColumnType::Text, TColumnRuns::Periodogram,
     OfComponent<[](TComponent c) { return TRecordField{std::string(Significant(c) ? "yes" : "no")}; }>},
    {"flags", TColumnType::Text, TColumnRuns::Periodogram,
     OfComponent<[](TComponent c) { return Text(c.Flags.Words()); }>},
    // A component whose fit did not settle shows the grid values it was kept at.
    {"fit_period", TColumnType::Real, TColumnRuns::Periodogram,
     OfComponent<[](TComponent c) { return TRecordField{1 / c.Fit.Frequency}; }>},
    {"fit_period_error", TColumnType::Real, TColumnRuns::Periodogram,
     OfFitError<[](TComponent c) { return c.Error.Frequency / (c.Fit.Frequency * c.Fit.Frequency); }>},
    {"fit_amplitude", TColumnType::Real, TColumnRuns::Periodogram,
     OfComponent<[](TComponent c) { return TRecordField{c.Fit.Amplitude}; }>},
    {"fit_amplitude_error", TColumnType::Real, TColumnRuns::Periodogram,
     OfFitError<[](TComponent c) { return c.Error.Amplitude; }>},
    {"fit_phase", TColumnType::Real, TColumnRuns::Periodogram,
     OfComponent<[](TComponent c) { return TRecordField{c.Fit.Phase}; }>},
    {"fit_phase_error", TColumnType::Real, TColumnRuns::Periodogram,
     OfFitError<[](TComponent c) { return c.Error.Phase; }>},
    {"fit_epoch", TColumnType::Real, TColumnRuns::Periodogram,
     [](const TRowSource& row) {
         return row.Component != nullptr ? TRecordField{row.Result.Periodogram->Epoch} : TRecordField{};
     }},
    {"fit_period_error_white", TColumnType::Real, TColumnRuns::Periodogram,
     OfFitError<[](TComponent c) { return c.ErrorWhite.Frequency / (c.Fit.Frequency * c.Fit.Frequency); }>},
    {"fit_amplitude_error_white", TColumnType::Real, TColumnRuns::Periodogram,
     OfFitError<[](TComponent c) { return c.ErrorWhite.Amplitude; }>},
    {"fit_phase_error_white", TColumnType::Real, TColumnRuns::Periodogram,
     OfFitError<[](TComponent c) { return c.ErrorWhite.Phase; }>},
    {"noise_runs", TColumnType::Real, TColumnRuns::Periodogram, OfNoise<&TNoiseColour::Runs>},
    {"noise_beta", TColumnType::Real, TColumnRuns::Periodogram, OfNoise<&TNoiseColour::Beta>},
    {"terms", TColumnType::Integer, TColumnRuns::Harmonics,
     OfComponent<[](TComponent c) { return Whole(std::max<std::size_t>(c.Harmonics.size(), 1)); }>},
    {"peak_to_peak", TColumnType::Real, TColumnRuns::Harmonics,
     OfFitError<[](TComponent c) { return c.Harmonics.empty() ? 2 * c.Fit.Amplitude : c.PeakToPeak; }>},
    {"relation", TColumnType::Text, TColumnRuns::Harmonics,
     OfComponent<[](TComponent c) { return Text(c.Relation); }>},
    {"period", TColumnType::Real, TColumnRuns::Box, OfBox<[](TBox b) { return b.Period; }>},
    {"duration", TColumnType::Real, TColumnRuns::Box, OfBox<[](TBox b) { return b.Fit.Duration; }>},
    {"depth", TColumnType::Real, TColumnRuns::Box, OfBox<[](TBox b) { return b.Fit.Depth; }>},
    {"depth_error", TColumnType::Real, TColumnRuns::Box, OfBox<[](TBox b) { return b.Fit.DepthError; }>},
    {"depth_snr", TColumnType::Real, TColumnRuns::Box, OfBox<[](TBox b) { return b.Fit.DepthSnr; }>},
    {"transit_time", TColumnType::Real, TColumnRuns::Box, OfBox<[](TBox b) { return b.Fit.TransitTime; }>},
    {"log_likelihood", TColumnType::Real, TColumnRuns::Box,
     OfBox<[](TBox b) { return b.Fit.LogLikelihood; }>},
    {"transit_count", TColumnType::Integer, TColumnRuns::Box,
     OfBox<[](TBox b) { return Whole(b.Statistics.TransitCount); }>},
    {"odd_even_sigma", TColumnType::Real, TColumnRuns::Box,
     OfBox<[](TBox b) { return b.Statistics.OddEvenSigma; }>},
    {"band_names", TColumnType::Text, TColumnRuns::Bands,
     [](const TRowSource& row) {
         return row.Result.Bands ? Text(BandLists(*row.Result.Bands).Names) : TRecordField{};
     }},
    {"band_amplitudes", TColumnType::Text, TColumnRuns::Bands,
     [](const TRowSource& row) {
         return row.Result.Bands ? Text(BandLists(*row.Result.Bands).Amplitudes) : TRecordField{};
     }},
    {"band_offsets", TColumnType::Text, TColumnRuns::Bands,
     [](const TRowSource& row) {
         return row.Result.Bands ? Text(BandLists(*row.Result.Bands).Offsets) : TRecordField{};
     }},
    {"band_points", TColumnType::Text, TColumnRuns::Bands,
     [](const TRowSource& row) {
         return row.Result.Bands ? Text(BandLists(*row.Result.Bands).Points) : TRecordField{};
     }},
    {"status", TColumnType::Integer, TColumnRuns::Every,
     [](const TRowSource& row) { return TRecordField{std::int64_t{row.Result.Status}}; }},
    {"note", TColumnType::Text, TColumnRuns::Every, [](const TRowSource& row) { return Text(row.Note); }},
    {"reason", TColumnType::Text, TColumnRuns::Every,
     [](const TRowSource& row) { return Text(ReasonOf(row.Note, row.Result.Status).English); }},
};

bool Shown(const TSummaryColumn& column, TShownColumns shown) {
    switch (column.Runs) {
    case TColumnRuns::Periodogram:
        return shown.Periodogram;
    case TColumnRuns::Harmonics:
        return shown.Periodogram && shown.Harmonics;
    case TColumnRuns::CountingSkipped:
        return shown.CountingSkipped;
    case TColumnRuns::Box:
        return shown.Box;
    case TColumnRuns::Ranked:
        return shown.Periodogram || shown.Box;
    case TColumnRuns::Searching:
        return shown.Periodogram || shown.Box || shown.Folding || shown.Bands;
    case TColumnRuns::Significance:
        return shown.Periodogram || shown.Folding;
    case TColumnRuns::Grouped:
        return shown.Grouped;
    case TColumnRuns::Bands:
        return shown.Bands;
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
    return SummaryRowsOf(file, result, hint.Text, ShownColumns(settings.Options));
}

// The row of a table that cannot be split into its series.
void TakeRefusedTable(const TBatchOptions& options, const std::string& file, int status,
                      const std::string& note, TSummaryRows& rows) {
    TFileResult result;
    result.Status = status;
    result.Note = note;
    for (TSummaryRow& row : SummaryRowsOf(file, result, {}, ShownColumns(options))) {
        rows.Take(std::move(row));
    }
}

// Hands an entry's rows on (a file's, or a series' of a table), keeping them in the journal
// first unless they came from it. The stamp was taken before the reading: a file changed since
// is run again next time. A failure (memory that ran out, a read error) is not the file's own
// result: it is tried again too.
void KeepAndTake(TResumeJournal* journal, const std::string& entry, const std::optional<TFileStamp>& stamp,
                 bool kept, std::vector<TSummaryRow>& finished, TSummaryRows& rows) {
    const bool failed =
        std::ranges::any_of(finished, [](const TSummaryRow& row) { return row.Status == ExitFailure; });
    if (journal != nullptr && !kept && stamp && !failed && !journal->Keep(entry, *stamp, finished)) {
        throw std::runtime_error(journal->Problem());
    }
    for (TSummaryRow& row : finished) {
        rows.Take(std::move(row));
    }
    finished.clear();
}

// The journal's entry for the rows of one series of a table: names hold no byte 0.
std::string SeriesEntry(const std::string& file, const std::string& key) {
    return file + '\0' + key;
}

// The rows of a table's series, count of them, in the order the series first appear:
// readSeries(series) reads one, on the threads. Under --resume each series' rows are kept as
// they are written, and a series kept is not read again.
void RunSeriesInOrder(const std::string& file, std::size_t count,
                      const std::function<std::string(std::size_t)>& keyOf,
                      const std::function<std::vector<TSummaryRow>(std::size_t)>& readSeries,
                      unsigned threads, const std::optional<TFileStamp>& stamp, TSummaryRows& rows,
                      TResumeJournal* journal) {
    // A slot a series: its rows are all a slot keeps once the series is read, so that no
    // thread waits for a slot while the rows before are written.
    std::vector<std::vector<TSummaryRow>> finished(count);
    std::vector<bool> kept(count, false);
    for (std::size_t series = 0; journal != nullptr && series < count; ++series) {
        if (auto rowsKept = journal->Take(SeriesEntry(file, keyOf(series)), stamp)) {
            finished[series] = std::move(*rowsKept);
            kept[series] = true;
        }
    }
    TOrderedWork work;
    work.Count = count;
    work.Slots = finished.size();
    work.Make = [&](std::size_t series, std::size_t slot) {
        if (!kept[series]) {
            finished[slot] = readSeries(series);
        }
    };
    work.Consume = [&](std::size_t series, std::size_t slot) {
        KeepAndTake(journal, SeriesEntry(file, keyOf(series)), stamp, kept[series], finished[slot], rows);
    };
    work.Waiting = [&](std::size_t made) { rows.FilesDone(made, count); };
    RunOrdered(work, threads);
}

// The series of one table, on the CPUs the run gives the table: one pass indexes the rows of
// each series, and each series is then read alone from its runs into its own working data,
// so that memory holds the index and the series under way, never the table. A delimited
// table's series are read from their runs of lines; under --resume they are read after the
// index, not ahead while it runs, so that each is kept as soon as it is done. A FITS table's
// index reads its group column alone, and each series is then read by its runs of rows.
void RunTableSeries(const TChainSettings& settings, const std::string& file, unsigned jobs,
                    TSummaryRows& rows, TResumeJournal* journal) {
    const TBatchOptions& options = settings.Options;
    try {
        TReadSource source(file, true);
        const bool fits = StartsAsFits(source.Head(FitsMagicBytes));
        if (!fits && !options.Fields) {
            TakeRefusedTable(options, file, ExitStopped, std::string(texts::GroupByNeedsFields), rows);
            return;
        }
        if (fits && !source.OnDisk()) {
            TakeRefusedTable(options, file, ExitStopped, std::string(texts::GroupByNotFits), rows);
            return;
        }
        // The run planned the table's CPUs for files of its size: its series, each far smaller,
        // take one each.
        const unsigned threads =
            std::min(std::max(jobs, 1u) * std::max(settings.Threads, 1u), UsableCpuCount());
        TChainSettings seriesSettings = settings;
        seriesSettings.Threads = 1;
        const auto seriesRows = [&](TByteSource* bytes, const std::vector<TRowRun>* rowRuns,
                                    const std::string& key) {
            TWorkData data;
            TDiscardingSink messages;
            TCollectingSink hint;
            const TFileResult result =
                RunFileChain(data, seriesSettings, file, messages, hint, nullptr, bytes, rowRuns);
            return SummaryRowsOf(file, result, hint.Text, ShownColumns(options), key);
        };
        const std::optional<TFileStamp> stamp = journal != nullptr ? StampOf(file) : std::nullopt;
        if (fits) {
            const TReadOptions fitsOptions{
                .Fields = options.Fields, .FieldNames = options.FieldNames, .Hdu = options.Hdu};
            const TFitsGroups groups = IndexFitsGroups(source, fitsOptions, options.GroupBy);
            if (!groups.Problem.empty()) {
                TakeRefusedTable(options, file, ExitStopped, groups.Problem, rows);
                return;
            }
            RunSeriesInOrder(
                file, groups.Groups.size(), [&](std::size_t series) { return groups.Groups[series].Key; },
                [&](std::size_t series) {
                    return seriesRows(nullptr, &groups.Groups[series].Runs, groups.Groups[series].Key);
                },
                threads, stamp, rows, journal);
            return;
        }
        const TGroupingRule rule{options.GroupBy, *options.Fields, options.FieldNames,
                                 SkipCount(options.Boxes.Edit7)};
        // The rows of series read while the index held their runs, by the offset of the run.
        struct TReadAheadRows {
            std::uint64_t Size;
            std::vector<TSummaryRow> Rows;
        };
        std::mutex readAheadGuard;
        std::unordered_map<std::uint64_t, TReadAheadRows> readAhead;
        TReadAhead ahead;
        if (journal == nullptr) {
            ahead = [&](const TRunAhead& run) {
                std::vector<TSummaryRow> read = seriesRows(&run.Bytes, nullptr, std::string(run.Key));
                const std::scoped_lock lock(readAheadGuard);
                readAhead.insert_or_assign(run.Run.Offset, TReadAheadRows{run.Run.Size, std::move(read)});
            };
        }
        const TTableGroups groups = IndexTableGroups(source, rule, threads, ahead);
        if (!groups.Problem.empty()) {
            TakeRefusedTable(options, file, ExitStopped, groups.Problem, rows);
            return;
        }
        const TDataFile& disk = *source.Seekable();
        RunSeriesInOrder(
            file, groups.Groups.size(), [&](std::size_t group) { return groups.Groups[group].Key; },
            [&](std::size_t group) {
                const std::vector<TTableGroup::TRun>& runs = groups.Groups[group].Runs;
                if (runs.size() == 1) {
                    const auto read = readAhead.find(runs.front().Offset);
                    if (read != readAhead.end() && read->second.Size == runs.front().Size) {
                        return std::move(read->second.Rows);
                    }
                }
                TGroupBytes bytes(disk, groups, group);
                return seriesRows(&bytes, nullptr, groups.Groups[group].Key);
            },
            threads, stamp, rows, journal);
    } catch (const std::exception& failure) {
        TakeRefusedTable(options, file, ExitFailure, ErrorReportText(failure.what()), rows);
    }
}

class TWrittenRows : public TSummaryRows {
  public:
    TWrittenRows(std::ostream& out, const TTextFormatRules& rules, const TBatchOptions& options,
                 TTerminalProgress& progress)
        : FWriter(out, rules, SummaryColumns(ShownColumns(options))), FProgress(progress),
          FStrict(options.Strict) {}
    void FilesDone(std::size_t done, std::size_t total) override { FProgress.FilesDone(done, total); }
    void Take(TSummaryRow row) override {
        FWriter.Write(row.Fields);
        Status = MoreSerious(Status, SummaryStatus(row.Status, FStrict));
    }
    // Ends the run as the format does (JSON Lines' closing object).
    void Finish() { FWriter.Finish({}, Status); }
    int Status = ExitCompleted;

  private:
    TRecordWriter FWriter;
    TTerminalProgress& FProgress;
    bool FStrict;
};

class TCatalogueRows : public TSummaryRows {
  public:
    TCatalogueRows(TCatalogueWriter& catalogue, const std::string& optionsText, bool strict,
                   TTerminalProgress& progress)
        : FCatalogue(catalogue), FOptions(optionsText), FProgress(progress), FStrict(strict) {}
    void FilesDone(std::size_t done, std::size_t total) override { FProgress.FilesDone(done, total); }
    void Take(TSummaryRow row) override {
        Status = MoreSerious(Status, SummaryStatus(row.Status, FStrict));
        AddCatalogueRow(FCatalogue, std::move(row.Fields), FOptions);
    }
    int Status = ExitCompleted;

  private:
    TCatalogueWriter& FCatalogue;
    const std::string& FOptions;
    TTerminalProgress& FProgress;
    bool FStrict;
};

} // namespace

void AddCatalogueRow(TCatalogueWriter& catalogue, std::vector<TRecordField> fields,
                     const std::string& optionsText) {
    const auto* file = std::get_if<std::string>(&fields.front());
    const std::optional<TFileStamp> found = file != nullptr ? StampOf(*file) : std::nullopt;
    const TFileStamp stamp = found.value_or(TFileStamp{});
    fields.resize(fields.size() + 2);
    if (found.has_value()) {
        fields[fields.size() - 2] = static_cast<std::int64_t>(stamp.Size);
        fields[fields.size() - 1] = stamp.ModifiedNanoseconds;
    }
    fields.emplace_back(std::in_place_type<std::string>, optionsText);
    catalogue.Write(fields);
    if (!catalogue.Problem().empty()) {
        throw std::runtime_error(catalogue.Problem());
    }
}

std::string CatalogueOptions(const std::vector<std::string>& args, const TBatchOptions& options) {
    constexpr std::string_view NoRow[] = {"--resume", "--keep-going", "--strict"};
    constexpr std::string_view NoRowValue[] = {"--output", "--jobs"};
    std::string text;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const std::string_view name = arg.substr(0, arg.find('='));
        if (std::ranges::find(NoRowValue, name) != std::end(NoRowValue)) {
            i += name.size() == arg.size() ? 1 : 0;
        } else if (arg != "--" && std::ranges::find(NoRow, arg) == std::end(NoRow) &&
                   std::ranges::find(options.Files, arg) == options.Files.end()) {
            text += (text.empty() ? "" : " ") + std::string(arg);
        }
    }
    return text;
}

std::vector<TCatalogueColumn> CatalogueTable(TShownColumns shown) {
    std::vector<TCatalogueColumn> columns = CatalogueColumns(shown);
    columns.push_back({"size", TColumnType::Integer});
    columns.push_back({"modified_ns", TColumnType::Integer});
    columns.push_back({"options", TColumnType::Text});
    return columns;
}

int RunCatalogue(const TChainSettings& settings, const std::vector<std::string>& files, unsigned jobs,
                 TCatalogueWriter& catalogue, const std::string& optionsText, TTerminalProgress& progress,
                 TResumeJournal* journal) {
    TCatalogueRows rows(catalogue, optionsText, settings.Options.Strict, progress);
    RunSummaryRows(settings, files, jobs, rows, journal);
    progress.Wipe();
    catalogue.Finish();
    if (!catalogue.Problem().empty()) {
        throw std::runtime_error(catalogue.Problem());
    }
    return rows.Status;
}

std::vector<std::string> SummaryColumns(TShownColumns shown) {
    std::vector<std::string> names;
    for (const TCatalogueColumn& column : CatalogueColumns(shown)) {
        names.push_back(column.Name);
    }
    return names;
}

TShownColumns ShownColumns(const TBatchOptions& options) {
    // The box search and the phase-folding statistics take the periodogram's place, each with
    // its own columns.
    const bool box = options.Method == TBatchMethod::Bls;
    const bool folding = options.Method == TBatchMethod::Pdm || options.Method == TBatchMethod::Ce;
    const bool bands = options.Method == TBatchMethod::Multiband;
    return {.Periodogram = options.Periodogram && !box && !folding && !bands,
            .CountingSkipped = options.CountSkipped,
            .Harmonics = options.Terms.has_value(),
            .Box = options.Periodogram && box,
            .Folding = options.Periodogram && folding,
            .Grouped = !options.GroupBy.empty(),
            .Bands = options.Periodogram && bands};
}

std::vector<TCatalogueColumn> CatalogueColumns(TShownColumns shown) {
    std::vector<TCatalogueColumn> columns;
    for (const TSummaryColumn& column : Columns) {
        if (Shown(column, shown)) {
            columns.push_back({std::string(column.Name), column.Type});
        }
    }
    return columns;
}

std::vector<TSummaryRow> SummaryRowsOf(const std::string& file, const TFileResult& result,
                                       const std::string& hint, TShownColumns shown,
                                       std::string_view series) {
    std::string note = Joined(result.Note, hint);
    if (shown.Box && !result.Boxes.empty()) {
        std::vector<TSummaryRow> rows;
        for (std::size_t k = 0; k < result.Boxes.size(); ++k) {
            TRowSource source{file, series, result, note};
            source.Box = &result.Boxes[k];
            source.Index = k;
            rows.push_back({FieldsOf(source, shown), result.Status});
        }
        return rows;
    }
    if (!shown.Periodogram || !result.Periodogram || result.Periodogram->Components.empty()) {
        return {{FieldsOf({file, series, result, note}, shown), result.Status}};
    }
    const TPrewhitening& found = *result.Periodogram;
    if (found.Components.front().Harmonics.size() > 1) {
        note = Joined(note, std::string(texts::FapForOneTerm));
    }
    const std::size_t count = found.Components.size();
    const std::string lastNote = Joined(note, StopNote(found));
    std::vector<TSummaryRow> rows;
    for (std::size_t k = 0; k < count; ++k) {
        const bool last = k + 1 == count;
        const std::string unsettled = found.Components[k].Flags.Has(TComponentFlag::NotConverged)
                                          ? texts::ComponentNotConverged(k + 1)
                                          : std::string();
        const std::string rowNote = Joined(last ? lastNote : note, unsettled);
        const TRowSource source{file, series, result, rowNote, &found.Components[k], k};
        rows.push_back({FieldsOf(source, shown), result.Status});
    }
    return rows;
}

void RunSummaryRows(const TChainSettings& settings, const std::vector<std::string>& files, unsigned jobs,
                    TSummaryRows& rows, TResumeJournal* journal) {
    // Rows are made on the threads as files come free, and handed on in the order given as
    // soon as every row before them is. The journal is used on this thread alone: what it
    // keeps is taken before the threads start.
    // A row shows the components the options ask for.
    TChainSettings rowSettings = settings;
    rowSettings.FindComponents = settings.Options.Periodogram;
    if (!settings.Options.GroupBy.empty()) {
        for (const std::string& file : files) {
            RunTableSeries(rowSettings, file, jobs, rows, journal);
        }
        return;
    }
    std::vector<std::vector<TSummaryRow>> finished(files.size());
    std::vector<std::optional<TFileStamp>> stamps(files.size());
    std::vector<bool> kept(files.size(), false);
    if (journal != nullptr) {
        for (std::size_t file = 0; file < files.size(); ++file) {
            stamps[file] = StampOf(files[file]);
            if (std::optional<std::vector<TSummaryRow>> rowsKept = journal->Take(files[file], stamps[file])) {
                finished[file] = std::move(*rowsKept);
                kept[file] = true;
            }
        }
    }
    TOrderedWork work;
    work.Count = files.size();
    work.Slots = files.size();
    work.Make = [&](std::size_t file, std::size_t) {
        if (!kept[file]) {
            finished[file] = RunOne(rowSettings, files[file]);
        }
    };
    work.Consume = [&](std::size_t file, std::size_t) {
        KeepAndTake(journal, files[file], stamps[file], kept[file], finished[file], rows);
    };
    work.Waiting = [&](std::size_t made) { rows.FilesDone(made, files.size()); };
    RunOrdered(work, std::max(jobs, 1u));
}

int RunSummary(const TChainSettings& settings, const std::vector<std::string>& files, unsigned jobs,
               std::ostream& out, TTerminalProgress& progress, TResumeJournal* journal) {
    TWrittenRows rows(out, {settings.Options.Format, settings.Options.Digits}, settings.Options, progress);
    RunSummaryRows(settings, files, jobs, rows, journal);
    progress.Wipe();
    rows.Finish();
    return rows.Status;
}

} // namespace zeltrovan::batch

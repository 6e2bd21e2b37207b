#include "batch/SummaryRun.h"

#include "batch/BatchTexts.h"
#include "import/ImportMessages.h"
#include "model/Parallel.h"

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
    const TFileResult& Result;
    const std::string& Note;
    const TFoundComponent* Component = nullptr;
    std::size_t Index = 0; // the component's place among the file's, from 0
};

// A column of the summary: its name and how a row's field is filled. The periodogram's
// columns stand only in the rows of a run that finds components.
struct TSummaryColumn {
    std::string_view Name;
    bool OfPeriodogram;
    TRecordField (*Fill)(const TRowSource&);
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
    if (row.Component != nullptr && row.Index > 0) {
        return std::pair{row.Component->GridPeriod, row.Component->GridAmplitude};
    }
    return row.Result.Best;
}

using TComponent = const TFoundComponent&;

// Every column in the order of a row.
constexpr TSummaryColumn Columns[] = {
    {"file", false, [](const TRowSource& row) { return TRecordField{row.File}; }},
    {"points", false, [](const TRowSource& row) { return Whole(row.Result.Points); }},
    {"reading", false,
     [](const TRowSource& row) {
         const std::optional<TReadEnd>& end = row.Result.ReadEnd;
         return end ? TRecordField{std::string(ReadEndName(*end))} : TRecordField{};
     }},
    {"removed", false,
     [](const TRowSource& row) { return row.Result.Removed ? Whole(*row.Result.Removed) : TRecordField{}; }},
    {"deriv_mean", false, [](const TRowSource& row) { return Optional(row.Result.DerivMean); }},
    {"best_period", false,
     [](const TRowSource& row) {
         const auto best = BestPeak(row);
         return best ? TRecordField{best->first} : TRecordField{};
     }},
    {"best_amplitude", false,
     [](const TRowSource& row) {
         const auto best = BestPeak(row);
         return best ? TRecordField{best->second} : TRecordField{};
     }},
    {"component", true,
     [](const TRowSource& row) { return row.Component != nullptr ? Whole(row.Index + 1) : TRecordField{}; }},
    {"power", true, OfComponent<[](TComponent c) { return Optional(c.Power); }>},
    {"fap", true, OfComponent<[](TComponent c) { return Optional(c.Fap); }>},
    {"fap_bootstrap", true, OfComponent<[](TComponent c) { return Optional(c.FapBootstrap); }>},
    {"snr", true, OfComponent<[](TComponent c) { return Optional(c.Snr); }>},
    {"significant", true,
     OfComponent<[](TComponent c) { return TRecordField{std::string(Significant(c) ? "yes" : "no")}; }>},
    {"flags", true, OfComponent<[](TComponent c) { return Text(c.Flags.Words()); }>},
    // A component whose fit did not settle shows the grid values it was kept at.
    {"fit_period", true, OfComponent<[](TComponent c) { return TRecordField{1 / c.Fit.Frequency}; }>},
    {"fit_period_error", true,
     OfFitError<[](TComponent c) { return c.Error.Frequency / (c.Fit.Frequency * c.Fit.Frequency); }>},
    {"fit_amplitude", true, OfComponent<[](TComponent c) { return TRecordField{c.Fit.Amplitude}; }>},
    {"fit_amplitude_error", true, OfFitError<[](TComponent c) { return c.Error.Amplitude; }>},
    {"fit_phase", true, OfComponent<[](TComponent c) { return TRecordField{c.Fit.Phase}; }>},
    {"fit_phase_error", true, OfFitError<[](TComponent c) { return c.Error.Phase; }>},
    {"fit_epoch", true,
     [](const TRowSource& row) {
         return row.Component != nullptr ? TRecordField{row.Result.Periodogram->Epoch} : TRecordField{};
     }},
    {"fit_period_error_white", true,
     OfFitError<[](TComponent c) { return c.ErrorWhite.Frequency / (c.Fit.Frequency * c.Fit.Frequency); }>},
    {"fit_amplitude_error_white", true, OfFitError<[](TComponent c) { return c.ErrorWhite.Amplitude; }>},
    {"fit_phase_error_white", true, OfFitError<[](TComponent c) { return c.ErrorWhite.Phase; }>},
    {"noise_runs", true, OfNoise<&TNoiseColour::Runs>},
    {"noise_beta", true, OfNoise<&TNoiseColour::Beta>},
    {"status", false, [](const TRowSource& row) { return TRecordField{std::int64_t{row.Result.Status}}; }},
    {"note", false, [](const TRowSource& row) { return Text(row.Note); }},
};

bool Shown(const TSummaryColumn& column, bool periodogram) {
    return periodogram || !column.OfPeriodogram;
}

// The fields of one row, a field for each column shown.
std::vector<TRecordField> FieldsOf(const TRowSource& source, bool periodogram) {
    std::vector<TRecordField> fields;
    for (const TSummaryColumn& column : Columns) {
        if (Shown(column, periodogram)) {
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
    return SummaryRowsOf(file, result, hint.Text, settings.Options.Periodogram);
}

class TWrittenRows : public TSummaryRows {
  public:
    TWrittenRows(std::ostream& out, const TTextFormatRules& rules, bool periodogram,
                 TTerminalProgress& progress)
        : FWriter(out, rules, SummaryColumns(periodogram)), FProgress(progress) {}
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

std::vector<std::string> SummaryColumns(bool periodogram) {
    std::vector<std::string> names;
    for (const TSummaryColumn& column : Columns) {
        if (Shown(column, periodogram)) {
            names.emplace_back(column.Name);
        }
    }
    return names;
}

std::vector<TSummaryRow> SummaryRowsOf(const std::string& file, const TFileResult& result,
                                       const std::string& hint, bool periodogram) {
    const std::string note = Joined(result.Note, hint);
    if (!periodogram || !result.Periodogram || result.Periodogram->Components.empty()) {
        return {{FieldsOf({file, result, note}, periodogram), result.Status}};
    }
    const TPrewhitening& found = *result.Periodogram;
    const std::size_t count = found.Components.size();
    const std::string lastNote = Joined(note, StopNote(found));
    std::vector<TSummaryRow> rows;
    for (std::size_t k = 0; k < count; ++k) {
        const bool last = k + 1 == count;
        const std::string unsettled = found.Components[k].Flags.Has(TComponentFlag::NotConverged)
                                          ? texts::ComponentNotConverged(k + 1)
                                          : std::string();
        const std::string rowNote = Joined(last ? lastNote : note, unsettled);
        const TRowSource source{file, result, rowNote, &found.Components[k], k};
        rows.push_back({FieldsOf(source, periodogram), result.Status});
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
    TWrittenRows rows(out, {settings.Options.Format, settings.Options.Digits}, settings.Options.Periodogram,
                      progress);
    RunSummaryRows(settings, files, jobs, rows);
    progress.Wipe();
    rows.Finish();
    return rows.Status;
}

} // namespace zeltrovan::batch

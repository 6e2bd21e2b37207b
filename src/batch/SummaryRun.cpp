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
    const TFileResult& Result;
    const std::string& Note;
    const TFoundComponent* Component = nullptr;
    std::size_t Index = 0;          // the component's place among the file's, from 0
    bool Fitted = false;            // whether the component's fit settled
    const TFoundBox* Box = nullptr; // or the box search's
};

// The sets a column stands in, one bit each (TSummaryColumns).
constexpr std::uint8_t InPlain = 1, InPeriodogram = 2, InBox = 4, InFolding = 8, InAll = 15;

// A column of the summary: its name, the sets of columns it stands in and how a row's field is
// filled.
struct TSummaryColumn {
    std::string_view Name;
    std::uint8_t Sets;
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

// A field of the row's component's fit; empty where the fit did not settle.
template <auto Value> TRecordField OfFit(const TRowSource& row) {
    return row.Fitted ? OfComponent<Value>(row) : TRecordField{};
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
    {"file", InAll, [](const TRowSource& row) { return TRecordField{row.File}; }},
    {"points", InAll, [](const TRowSource& row) { return Whole(row.Result.Points); }},
    {"reading", InAll,
     [](const TRowSource& row) {
         const std::optional<TReadEnd>& end = row.Result.ReadEnd;
         return end ? TRecordField{std::string(ReadEndName(*end))} : TRecordField{};
     }},
    {"removed", InAll,
     [](const TRowSource& row) { return row.Result.Removed ? Whole(*row.Result.Removed) : TRecordField{}; }},
    {"deriv_mean", InAll, [](const TRowSource& row) { return Optional(row.Result.DerivMean); }},
    {"best_period", InAll,
     [](const TRowSource& row) {
         const auto best = BestPeak(row);
         return best ? TRecordField{best->first} : TRecordField{};
     }},
    {"best_amplitude", InAll,
     [](const TRowSource& row) {
         const auto best = BestPeak(row);
         return best ? TRecordField{best->second} : TRecordField{};
     }},
    {"component", InPeriodogram | InBox,
     [](const TRowSource& row) {
         return row.Component != nullptr || row.Box != nullptr ? Whole(row.Index + 1) : TRecordField{};
     }},
    {"power", InPeriodogram | InBox | InFolding,
     [](const TRowSource& row) {
         if (row.Box != nullptr) {
             return TRecordField{row.Box->Fit.Power};
         }
         return row.Component != nullptr ? OfComponent<[](TComponent c) { return Optional(c.Power); }>(row)
                                         : Optional(row.Result.Statistic);
     }},
    {"fap", InPeriodogram | InFolding,
     [](const TRowSource& row) {
         return row.Component != nullptr ? OfComponent<[](TComponent c) { return Optional(c.Fap); }>(row)
                                         : Optional(row.Result.StatisticFap);
     }},
    {"fap_bootstrap", InPeriodogram | InFolding,
     [](const TRowSource& row) {
         return row.Component != nullptr
                    ? OfComponent<[](TComponent c) { return Optional(c.FapBootstrap); }>(row)
                    : Optional(row.Result.StatisticBootstrap);
     }},
    {"snr", InPeriodogram, OfComponent<[](TComponent c) { return c.Snr; }>},
    {"fit_period", InPeriodogram, OfFit<[](TComponent c) { return 1 / c.Fit.Frequency; }>},
    {"fit_period_error", InPeriodogram,
     OfFit<[](TComponent c) { return c.Error.Frequency / (c.Fit.Frequency * c.Fit.Frequency); }>},
    {"fit_amplitude", InPeriodogram, OfFit<[](TComponent c) { return c.Fit.Amplitude; }>},
    {"fit_amplitude_error", InPeriodogram, OfFit<[](TComponent c) { return c.Error.Amplitude; }>},
    {"fit_phase", InPeriodogram, OfFit<[](TComponent c) { return c.Fit.Phase; }>},
    {"fit_phase_error", InPeriodogram, OfFit<[](TComponent c) { return c.Error.Phase; }>},
    {"period", InBox, OfBox<[](TBox b) { return b.Period; }>},
    {"duration", InBox, OfBox<[](TBox b) { return b.Fit.Duration; }>},
    {"depth", InBox, OfBox<[](TBox b) { return b.Fit.Depth; }>},
    {"depth_error", InBox, OfBox<[](TBox b) { return b.Fit.DepthError; }>},
    {"depth_snr", InBox, OfBox<[](TBox b) { return b.Fit.DepthSnr; }>},
    {"transit_time", InBox, OfBox<[](TBox b) { return b.Fit.TransitTime; }>},
    {"log_likelihood", InBox, OfBox<[](TBox b) { return b.Fit.LogLikelihood; }>},
    {"transit_count", InBox, OfBox<[](TBox b) { return Whole(b.Statistics.TransitCount); }>},
    {"odd_even_sigma", InBox, OfBox<[](TBox b) { return b.Statistics.OddEvenSigma; }>},
    {"status", InAll, [](const TRowSource& row) { return TRecordField{std::int64_t{row.Result.Status}}; }},
    {"note", InAll, [](const TRowSource& row) { return Text(row.Note); }},
};

bool Shown(const TSummaryColumn& column, TSummaryColumns set) {
    return (column.Sets & (1U << static_cast<unsigned>(set))) != 0;
}

// The fields of one row, a field for each column shown.
std::vector<TRecordField> FieldsOf(const TRowSource& source, TSummaryColumns set) {
    std::vector<TRecordField> fields;
    for (const TSummaryColumn& column : Columns) {
        if (Shown(column, set)) {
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
    return SummaryRowsOf(file, result, hint.Text, SummaryColumnsOf(settings.Options));
}

class TWrittenRows : public TSummaryRows {
  public:
    TWrittenRows(std::ostream& out, const TTextFormatRules& rules, TSummaryColumns set,
                 TTerminalProgress& progress)
        : FWriter(out, rules, SummaryColumns(set)), FProgress(progress) {}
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

TSummaryColumns SummaryColumnsOf(const TBatchOptions& options) {
    if (!options.Periodogram) {
        return TSummaryColumns::Plain;
    }
    switch (options.Method) {
    case TBatchMethod::Bls:
        return TSummaryColumns::Box;
    case TBatchMethod::Pdm:
    case TBatchMethod::Ce:
        return TSummaryColumns::Folding;
    case TBatchMethod::Derivative:
    case TBatchMethod::LombScargle:
        break;
    }
    return TSummaryColumns::Periodogram;
}

std::vector<std::string> SummaryColumns(TSummaryColumns set) {
    std::vector<std::string> names;
    for (const TSummaryColumn& column : Columns) {
        if (Shown(column, set)) {
            names.emplace_back(column.Name);
        }
    }
    return names;
}

std::vector<TSummaryRow> SummaryRowsOf(const std::string& file, const TFileResult& result,
                                       const std::string& hint, TSummaryColumns set) {
    const std::string note = Joined(result.Note, hint);
    if (set == TSummaryColumns::Box && !result.Boxes.empty()) {
        std::vector<TSummaryRow> rows;
        for (std::size_t k = 0; k < result.Boxes.size(); ++k) {
            TRowSource source{file, result, note};
            source.Box = &result.Boxes[k];
            source.Index = k;
            rows.push_back({FieldsOf(source, set), result.Status});
        }
        return rows;
    }
    if (set != TSummaryColumns::Periodogram || !result.Periodogram ||
        result.Periodogram->Components.empty()) {
        return {{FieldsOf({file, result, note}, set), result.Status}};
    }
    const TPrewhitening& found = *result.Periodogram;
    const std::size_t count = found.Components.size();
    const std::string lastNote = Joined(note, StopNote(found));
    std::vector<TSummaryRow> rows;
    for (std::size_t k = 0; k < count; ++k) {
        const bool last = k + 1 == count;
        const TRowSource source{
            file, result, last ? lastNote : note, &found.Components[k], k, found.Converged || !last};
        rows.push_back({FieldsOf(source, set), result.Status});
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
    TWrittenRows rows(out, {settings.Options.Format, settings.Options.Digits},
                      SummaryColumnsOf(settings.Options), progress);
    RunSummaryRows(settings, files, jobs, rows);
    progress.Wipe();
    rows.Finish();
    return rows.Status;
}

} // namespace zeltrovan::batch

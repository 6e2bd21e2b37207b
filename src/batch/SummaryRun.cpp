#include "batch/SummaryRun.h"

#include "batch/BatchTexts.h"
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

std::string_view ReadEndName(TReadEnd end) {
    switch (end) {
    case TReadEnd::TimeDecreased:
        return texts::ReadTimeDecreased;
    case TReadEnd::BadLine:
        return texts::ReadBadLine;
    case TReadEnd::Cancelled:
        return texts::ReadCancelled;
    case TReadEnd::Whole:
        break;
    }
    return texts::ReadWhole;
}

using TRow = std::vector<TRecordField>;

TRecordField Optional(const std::optional<double>& value) {
    return value ? TRecordField{*value} : TRecordField{};
}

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

// The periodogram's columns of one component: fit columns empty where the fit did not settle.
void AddComponent(TRow& row, std::size_t index, const TFoundComponent& c, bool converged) {
    row.emplace_back(static_cast<std::int64_t>(index + 1));
    row.push_back(Optional(c.Power));
    row.push_back(Optional(c.Fap));
    row.push_back(Optional(c.FapBootstrap));
    row.emplace_back(c.Snr);
    if (!converged) {
        row.insert(row.end(), 6, TRecordField{});
        return;
    }
    const double f = c.Fit.Frequency;
    row.emplace_back(1 / f);
    row.emplace_back(c.Error.Frequency / (f * f));
    row.emplace_back(c.Fit.Amplitude);
    row.emplace_back(c.Error.Amplitude);
    row.emplace_back(c.Fit.Phase);
    row.emplace_back(c.Error.Phase);
}

// One row a file, or one a component when the periodogram ran.
std::vector<TRow> RowsOf(const std::string& file, const TFileResult& result, const std::string& hint,
                         bool periodogram) {
    const auto whole = [](std::size_t n) { return TRecordField{static_cast<std::int64_t>(n)}; };
    TRow row;
    row.emplace_back(file);
    row.push_back(whole(result.Points));
    row.push_back(result.ReadEnd ? TRecordField{std::string(ReadEndName(*result.ReadEnd))} : TRecordField{});
    row.push_back(result.Removed ? whole(*result.Removed) : TRecordField{});
    row.push_back(result.DerivMean ? TRecordField{*result.DerivMean} : TRecordField{});
    row.push_back(result.Best ? TRecordField{result.Best->first} : TRecordField{});
    row.push_back(result.Best ? TRecordField{result.Best->second} : TRecordField{});
    std::string note = result.Note;
    if (!hint.empty()) {
        note += (note.empty() ? "" : "\n") + hint;
    }
    const auto finish = [&](TRow& r, const std::string& text) {
        r.emplace_back(std::int64_t{result.Status});
        r.push_back(text.empty() ? TRecordField{} : TRecordField{text});
    };
    if (!periodogram || !result.Periodogram || result.Periodogram->Components.empty()) {
        if (periodogram) {
            row.insert(row.end(), 11, TRecordField{});
        }
        finish(row, note);
        return {std::move(row)};
    }
    const TPrewhitening& found = *result.Periodogram;
    const std::string stop = StopNote(found);
    std::vector<TRow> rows;
    for (std::size_t k = 0; k < found.Components.size(); ++k) {
        TRow componentRow = row;
        if (k > 0) {
            // A later component's peak, in the residuals' spectrum.
            componentRow[5] = TRecordField{found.Components[k].GridPeriod};
            componentRow[6] = TRecordField{found.Components[k].GridAmplitude};
        }
        AddComponent(componentRow, k, found.Components[k],
                     found.Converged || k + 1 < found.Components.size());
        const bool last = k + 1 == found.Components.size();
        std::string text = note;
        if (last && !stop.empty()) {
            text += (text.empty() ? "" : "\n") + stop;
        }
        finish(componentRow, text);
        rows.push_back(std::move(componentRow));
    }
    return rows;
}

// The rows of one file, each with the file's status.
std::vector<TSummaryRow> RunOne(const TChainSettings& settings, const std::string& file) {
    TWorkData data;
    TDiscardingSink messages;
    TCollectingSink hint;
    const TFileResult result = RunFileChain(data, settings, file, messages, hint, nullptr);
    std::vector<TSummaryRow> rows;
    for (TRow& fields : RowsOf(file, result, hint.Text, settings.Options.Periodogram)) {
        rows.push_back({std::move(fields), result.Status});
    }
    return rows;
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
    // The periodogram's columns stand between best_amplitude and status.
    std::vector<std::string> names{"file",       "points",      "reading",       "removed",
                                   "deriv_mean", "best_period", "best_amplitude"};
    if (periodogram) {
        names.insert(names.end(),
                     {"component", "power", "fap", "fap_bootstrap", "snr", "fit_period", "fit_period_error",
                      "fit_amplitude", "fit_amplitude_error", "fit_phase", "fit_phase_error"});
    }
    names.insert(names.end(), {"status", "note"});
    return names;
}

void RunSummaryRows(const TChainSettings& settings, const std::vector<std::string>& files, unsigned jobs,
                    TSummaryRows& rows) {
    // Rows are made on the threads as files come free, and handed on in the order given as
    // soon as every row before them is.
    std::vector<std::vector<TSummaryRow>> finished(files.size());
    TOrderedWork work;
    work.Count = files.size();
    work.Slots = files.size();
    work.Make = [&](std::size_t file, std::size_t) { finished[file] = RunOne(settings, files[file]); };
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

unsigned ThreadsPerFile(unsigned jobs, std::size_t files, unsigned cpus) noexcept {
    // The files in flight share the CPUs: fewer files than CPUs each get their part for the
    // reading and the scan, so that k big files take about k times one.
    const std::size_t inFlight = std::clamp<std::size_t>(files, 1, std::max(jobs, 1u));
    return std::max(1u, static_cast<unsigned>(cpus / inFlight));
}

} // namespace zeltrovan::batch

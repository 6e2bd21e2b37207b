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

std::vector<TRecordField> FieldsOf(const std::string& file, const TFileResult& result,
                                   const std::string& hint) {
    const auto whole = [](std::size_t n) { return TRecordField{static_cast<std::int64_t>(n)}; };
    std::vector<TRecordField> row;
    row.emplace_back(file);
    row.push_back(whole(result.Points));
    row.push_back(result.ReadEnd ? TRecordField{std::string(ReadEndName(*result.ReadEnd))} : TRecordField{});
    row.push_back(result.Removed ? whole(*result.Removed) : TRecordField{});
    row.push_back(result.DerivMean ? TRecordField{*result.DerivMean} : TRecordField{});
    row.push_back(result.Best ? TRecordField{result.Best->first} : TRecordField{});
    row.push_back(result.Best ? TRecordField{result.Best->second} : TRecordField{});
    row.emplace_back(std::int64_t{result.Status});
    std::string note = result.Note;
    if (!hint.empty()) {
        note += (note.empty() ? "" : "\n") + hint;
    }
    row.push_back(note.empty() ? TRecordField{} : TRecordField{std::move(note)});
    return row;
}

TSummaryRow RunOne(const TChainSettings& settings, const std::string& file) {
    TWorkData data;
    TDiscardingSink messages;
    TCollectingSink hint;
    const TFileResult result = RunFileChain(data, settings, file, messages, hint, nullptr);
    return {FieldsOf(file, result, hint.Text), result.Status};
}

class TWrittenRows : public TSummaryRows {
  public:
    TWrittenRows(std::ostream& out, const TTextFormatRules& rules, TTerminalProgress& progress)
        : FWriter(out, rules, SummaryColumns()), FProgress(progress) {}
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

std::vector<std::string> SummaryColumns() {
    return {"file",        "points",         "reading", "removed", "deriv_mean",
            "best_period", "best_amplitude", "status",  "note"};
}

void RunSummaryRows(const TChainSettings& settings, const std::vector<std::string>& files, unsigned jobs,
                    TSummaryRows& rows) {
    // Rows are made on the threads as files come free, and handed on in the order given as
    // soon as every row before them is.
    std::vector<TSummaryRow> finished(files.size());
    TOrderedWork work;
    work.Count = files.size();
    work.Slots = files.size();
    work.Make = [&](std::size_t file, std::size_t) { finished[file] = RunOne(settings, files[file]); };
    work.Consume = [&](std::size_t file, std::size_t) { rows.Take(std::move(finished[file])); };
    work.Waiting = [&](std::size_t made) { rows.FilesDone(made, files.size()); };
    RunOrdered(work, std::max(jobs, 1u));
}

int RunSummary(const TChainSettings& settings, const std::vector<std::string>& files, unsigned jobs,
               std::ostream& out, TTerminalProgress& progress) {
    TWrittenRows rows(out, {settings.Options.Format, settings.Options.Digits}, progress);
    RunSummaryRows(settings, files, jobs, rows);
    progress.Wipe();
    rows.Finish();
    return rows.Status;
}

unsigned ThreadsPerFile(unsigned jobs, std::size_t files, unsigned cpus) noexcept {
    return jobs > 1 && files > 1 ? 1u : cpus;
}

} // namespace zeltrovan::batch

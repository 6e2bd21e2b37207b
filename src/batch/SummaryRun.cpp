#include "batch/SummaryRun.h"

#include "batch/BatchTexts.h"
#include "model/Parallel.h"
#include "output/RecordWriter.h"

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

std::vector<std::string> ColumnNames() {
    return {"file",        "points",         "reading", "removed", "deriv_mean",
            "best_period", "best_amplitude", "status",  "note"};
}

using TRow = std::vector<TRecordField>;

TRow RowOf(const std::string& file, const TFileResult& result, const std::string& hint) {
    const auto whole = [](std::size_t n) { return TRecordField{static_cast<std::int64_t>(n)}; };
    TRow row;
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

struct TFinished {
    TRow Row;
    int Status = 0;
};

TFinished RunOne(const TChainSettings& settings, const std::string& file) {
    TWorkData data;
    TDiscardingSink messages;
    TCollectingSink hint;
    const TFileResult result = RunFileChain(data, settings, file, messages, hint, nullptr);
    return {RowOf(file, result, hint.Text), result.Status};
}

} // namespace

int RunSummary(const TChainSettings& settings, const std::vector<std::string>& files, unsigned jobs,
               std::ostream& out, TTerminalProgress& progress) {
    TRecordWriter writer(out, {settings.Options.Format, settings.Options.Digits}, ColumnNames());
    // Rows are made on the threads as files come free, and written in the order given as soon
    // as every row before them is.
    std::vector<TFinished> finished(files.size());
    int status = ExitCompleted;
    TOrderedWork work;
    work.Count = files.size();
    work.Slots = files.size();
    work.Make = [&](std::size_t file, std::size_t) { finished[file] = RunOne(settings, files[file]); };
    work.Consume = [&](std::size_t file, std::size_t) {
        TFinished row = std::move(finished[file]);
        writer.Write(row.Row);
        status = MoreSerious(status, row.Status);
    };
    work.Waiting = [&](std::size_t made) { progress.FilesDone(made, files.size()); };
    RunOrdered(work, static_cast<unsigned>(std::max(jobs, 1u)));
    progress.Wipe();
    writer.Finish({}, status);
    return status;
}

} // namespace zeltrovan::batch

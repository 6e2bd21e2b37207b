#include "batch/SummaryRun.h"

#include "batch/BatchTexts.h"
#include "output/RecordWriter.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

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
    TRecordWriter writer(out, settings.Options.Format, ColumnNames());
    std::vector<std::optional<TFinished>> finished(files.size());
    std::mutex lock;
    std::condition_variable someFinished;
    std::atomic<std::size_t> next{0};
    std::size_t doneCount = 0;

    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
            TFinished one = RunOne(settings, files[i]);
            const std::lock_guard guard(lock);
            finished[i] = std::move(one);
            ++doneCount;
            someFinished.notify_one();
        }
    };
    int status = ExitCompleted;
    const std::size_t threads = std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(files.size(), 1));
    {
        // Joined when the block ends, also when starting one of them failed.
        std::vector<std::jthread> workers;
        workers.reserve(threads);
        for (std::size_t t = 0; t < threads; ++t) {
            try {
                workers.emplace_back(work);
            } catch (const std::system_error&) {
                break; // fewer threads: the ones started, or this one below, do the rest
            }
        }
        if (workers.empty()) {
            work();
        }
        for (std::size_t written = 0; written < files.size(); ++written) {
            std::unique_lock wait(lock);
            someFinished.wait(wait, [&] {
                progress.FilesDone(doneCount, files.size());
                return finished[written].has_value();
            });
            TFinished row = std::move(*finished[written]);
            finished[written].reset();
            wait.unlock();
            writer.Write(row.Row);
            status = MoreSerious(status, row.Status);
        }
    }
    progress.Wipe();
    if (settings.Options.Format == TTextFormat::JsonLines) {
        WriteJsonRunEnd(out, {}, status);
    }
    return status;
}

} // namespace zeltrovan::batch

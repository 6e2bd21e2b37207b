#include "batch/SummaryRun.h"

#include "batch/BatchTexts.h"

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
    TWrittenRows(std::ostream& out, TTextFormat format, TTerminalProgress& progress)
        : FWriter(out, format, SummaryColumns()), FProgress(progress) {}
    bool FilesDone(std::size_t done, std::size_t total) override {
        FProgress.FilesDone(done, total);
        return true;
    }
    void Take(TSummaryRow row) override {
        FWriter.Write(row.Fields);
        Status = std::max(Status, row.Status);
    }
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
    std::vector<std::optional<TSummaryRow>> finished(files.size());
    std::mutex lock;
    std::condition_variable someFinished;
    std::atomic<std::size_t> next{0};
    std::size_t doneCount = 0;

    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
            TSummaryRow one = RunOne(settings, files[i]);
            const std::lock_guard guard(lock);
            finished[i] = std::move(one);
            ++doneCount;
            someFinished.notify_one();
        }
    };
    const std::size_t threads = std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(files.size(), 1));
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
        // rows are told outside the lock, so that a slow listener never holds up the workers.
        for (;;) {
            const std::size_t done = doneCount;
            wait.unlock();
            const bool goOn = rows.FilesDone(done, files.size());
            wait.lock();
            if (!goOn) {
                next.store(files.size());
                return;
            }
            if (finished[written]) {
                break;
            }
            someFinished.wait(wait, [&] { return doneCount != done; });
        }
        TSummaryRow row = std::move(*finished[written]);
        finished[written].reset();
        wait.unlock();
        rows.Take(std::move(row));
    }
}

int RunSummary(const TChainSettings& settings, const std::vector<std::string>& files, unsigned jobs,
               std::ostream& out, TTerminalProgress& progress) {
    TWrittenRows rows(out, settings.Options.Format, progress);
    RunSummaryRows(settings, files, jobs, rows);
    progress.Wipe();
    if (settings.Options.Format == TTextFormat::JsonLines) {
        WriteJsonRunEnd(out, {}, rows.Status);
    }
    return rows.Status;
}

unsigned ThreadsPerFile(unsigned jobs, std::size_t files, unsigned cpus) noexcept {
    return jobs > 1 && files > 1 ? 1u : cpus;
}

} // namespace zeltrovan::batch

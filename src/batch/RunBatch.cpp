#include "batch/RunBatch.h"

#include "analysis/Actions.h"
#include "batch/BatchOptions.h"
#include "batch/BatchTexts.h"
#include "import/ProcessFile.h"
#include "model/ErrorReportText.h"
#include "model/MessageSink.h"
#include "model/WorkData.h"
#include "output/PointWriter.h"

#include <exception>
#include <filesystem>

namespace zeltrovan::batch {

namespace {

constexpr int ExitCompleted = 0;
constexpr int ExitStopped = 1;
constexpr int ExitUsage = 2;
constexpr int ExitFailure = 3;

// Message boxes become lines of err: the box's line break "\n\r" is written as one newline.
class TStreamMessageSink : public TMessageSink {
  public:
    explicit TStreamMessageSink(std::ostream& err) : FErr(err) {}

    void ShowMessage(const std::string& text) override {
        std::string_view rest = text;
        for (std::size_t lineBreak; (lineBreak = rest.find("\n\r")) != std::string_view::npos;) {
            FErr << rest.substr(0, lineBreak) << '\n';
            rest.remove_prefix(lineBreak + 2);
        }
        FErr << rest << '\n' << std::flush;
    }

  private:
    std::ostream& FErr;
};

// Runs the buttons' actions up to options.Stage; returns the series that stage produced, or
// nullptr when a step stopped.
const TSeries* RunChain(TWorkData& data, const TBatchOptions& options, TMessageSink& messages) {
    // Absolute, because the reading makes the file's folder the current directory and opens
    // the bare name: a relative path's folder may be empty.
    const std::filesystem::path file = std::filesystem::absolute(options.FileName);
    const char separator = options.DecimalSeparator;
    if (Button1Click(data, options.Boxes, file, separator, messages) == TOutcome::Stopped) {
        return nullptr;
    }
    if (options.Stage == TBatchStage::Import) {
        return &data.Series1;
    }
    if (Button5Click(data, separator, messages) == TOutcome::Stopped) {
        return nullptr;
    }
    if (options.Stage == TBatchStage::Derivative) {
        return &data.Series4;
    }
    if (Button6Click(data, messages) == TOutcome::Stopped) {
        return nullptr;
    }
    if (options.Stage == TBatchStage::Sigma) {
        return &data.Series4;
    }
    if (Button7Click(data, messages) == TOutcome::Stopped) {
        return nullptr;
    }
    if (options.Stage == TBatchStage::Offset) {
        return &data.Series5;
    }
    if (Button4Click(data, options.Edit1, separator, messages) == TOutcome::Stopped) {
        return nullptr;
    }
    return &data.Series2;
}

} // namespace

int RunBatch(std::span<const std::string_view> args, char defaultSeparator, std::ostream& out,
             std::ostream& err) {
    const TParsedCommandLine parsed = ParseBatchArguments(args, defaultSeparator);
    if (std::holds_alternative<THelpRequest>(parsed)) {
        out << texts::Usage;
        return ExitCompleted;
    }
    if (const auto* usageError = std::get_if<TUsageError>(&parsed)) {
        err << texts::LinePrefix << usageError->Problem << "\n\n" << texts::Usage;
        return ExitUsage;
    }
    const auto& options = std::get<TBatchOptions>(parsed);

    TStreamMessageSink messages(err);
    TWorkData data;
    try {
        const TSeries* produced = RunChain(data, options, messages);
        if (produced == nullptr) {
            return ExitStopped;
        }
        WritePoints(*produced, out);
        out.flush();
        if (!out) {
            err << texts::LinePrefix << texts::PointsNotWritten << '\n';
            return ExitFailure;
        }
    } catch (const std::exception& failure) {
        err << ErrorReportText(failure.what()) << '\n';
        return ExitFailure;
    }
    return ExitCompleted;
}

} // namespace zeltrovan::batch

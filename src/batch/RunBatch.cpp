#include "batch/RunBatch.h"

#include "batch/AtomicOutput.h"
#include "batch/BatchInputs.h"
#include "batch/BatchOptions.h"
#include "batch/BatchTexts.h"
#include "batch/DescriptorStream.h"
#include "batch/FileChain.h"
#include "batch/PlainLines.h"
#include "batch/ResumeJournal.h"
#include "batch/RunPlan.h"
#include "batch/SummaryRun.h"
#include "batch/TerminalProgress.h"
#include "model/ProgramVersion.h"
#include "model/TrialGrid.h"
#include "output/PointWriter.h"
#include "output/TextFormat.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

namespace zeltrovan::batch {

namespace {

// Message boxes become lines of err. Each text is also kept in written, as it was written, for
// the closing JSON object.
class TStreamMessageSink : public TMessageSink {
  public:
    TStreamMessageSink(std::ostream& err, TTerminalProgress& progress, std::vector<std::string>& written,
                       std::string_view prefix = {})
        : FErr(err), FProgress(progress), FWritten(written), FPrefix(prefix) {}

    void ShowMessage(const std::string& text) override {
        FProgress.Wipe();
        std::string plain = std::string(FPrefix) + PlainLines(text);
        FErr << plain << '\n' << std::flush;
        FWritten.push_back(std::move(plain));
    }

  private:
    std::ostream& FErr;
    TTerminalProgress& FProgress;
    std::vector<std::string>& FWritten;
    std::string_view FPrefix;
};

TPointNames PointNames(TBatchStage stage) {
    switch (stage) {
    case TBatchStage::Import:
        return {"time", "value"};
    case TBatchStage::Spectrum:
        return {"period", "amplitude"};
    case TBatchStage::Window:
        return {"period", "window"};
    case TBatchStage::Fold:
        return {"phase", "value", "model"};
    case TBatchStage::Derivative:
    case TBatchStage::Sigma:
    case TBatchStage::Offset:
        break;
    }
    return {"time", "derivative"};
}

int RunSingle(const TChainSettings& settings, const std::string& file, std::ostream& out, std::ostream& err,
              TTerminalProgress& progress) {
    const TBatchOptions& options = settings.Options;
    std::vector<std::string> written;
    TStreamMessageSink messages(err, progress, written);
    TStreamMessageSink ownLines(err, progress, written, texts::LinePrefix);
    TWorkData data;
    const TFileResult result = RunFileChain(data, settings, file, messages, ownLines, &progress);
    progress.Wipe();
    const int status = result.Status;
    if (status == ExitFailure) {
        err << result.Note << '\n';
        written.push_back(result.Note);
    }
    if (result.Produced != nullptr) {
        // The Lomb–Scargle's power beside each bar in CSV and JSON, the text keeping two columns;
        // the folded points' model in every format.
        std::vector<double> third;
        TPointNames names = PointNames(options.Stage);
        if (options.Stage == TBatchStage::Fold) {
            third = result.Model;
        } else if (!result.Power.empty() && options.Format != TTextFormat::Tsv) {
            third.assign(result.Power.rbegin(), result.Power.rend()); // the bars run by ascending period
            names.Third = "power";
        }
        WritePoints(*result.Produced, out, {options.Format, options.Digits}, names, settings.Threads, third);
    }
    TTextFormatRules(options.Format, options.Digits).Finish(out, written, status);
    return status;
}

// Where the result would destroy an input: the output file is one of the data files, the
// file list or the periods file, by whatever name, or the file standard input reads ("-").
// The problem, or an empty text.
std::string InputReplaced(const TBatchOptions& options, const std::vector<std::string>& files,
                          const TFileIdentity& output, int standardInput) {
    const std::string& outputName = *options.OutputFile;
    const bool inputIsOutput = IdentityOf(standardInput) == output;
    const auto isOutput = [&](const std::string& name) {
        return name == "-" ? inputIsOutput : IdentityOf(name) == output;
    };
    for (const std::string& file : files) {
        if (isOutput(file)) {
            return file == "-" ? texts::OutputIsStandardInput(outputName, texts::DataFile)
                               : texts::OutputIsInput(outputName, texts::DataFile, file);
        }
    }
    if (options.FilesFrom && isOutput(*options.FilesFrom)) {
        return *options.FilesFrom == "-"
                   ? texts::OutputIsStandardInput(outputName, texts::FileList)
                   : texts::OutputIsInput(outputName, texts::FileList, *options.FilesFrom);
    }
    if (options.ScanPeriodsFile && isOutput(*options.ScanPeriodsFile)) {
        return texts::OutputIsInput(outputName, texts::PeriodsFile, *options.ScanPeriodsFile);
    }
    return {};
}

// The status of a run that wrote to out: a failed write makes it a failure.
int AfterWriting(std::ostream& out, std::ostream& err, int status) {
    out.flush();
    if (!out) {
        err << texts::LinePrefix << texts::CannotWriteStandardOutput(WriteFailureReason(out)) << '\n';
        return ExitFailure;
    }
    return status;
}

int Run(const TBatchOptions& options, std::span<const std::string_view> args, std::ostream& out,
        std::ostream& err, const TBatchConsole& console) {
    // The target is looked at before anything is read: a wrong name fails at once. A catalogue
    // is a database, written in place under its own transactions.
    std::optional<TAtomicOutput> outputFile;
    if (options.OutputFile && *options.OutputFile != "-" && !options.Catalogue) {
        outputFile.emplace(*options.OutputFile);
        if (!outputFile->IsOpen()) {
            err << texts::LinePrefix << outputFile->Problem() << '\n';
            return outputFile->NamesNoFile() ? ExitUsage : ExitFailure;
        }
    }
    const TDataFiles files = DataFiles(options, console.In);
    if (!files.Problem.empty()) {
        err << texts::LinePrefix << files.Problem << '\n';
        return ExitUsage;
    }
    const TScanPeriods periods = ScanPeriods(options);
    if (!periods.Problem.empty()) {
        err << texts::LinePrefix << periods.Problem << '\n';
        return ExitUsage;
    }

    // A scan whose periods alone would not fit is refused before any file is read.
    const TRunPlan plan =
        PlanRun(options, periods.Periods ? periods.Periods->Periods.size() : 0, files.Files, UsableMachine());
    if (!plan.Problem.empty()) {
        err << texts::LinePrefix << plan.Problem << '\n';
        return ExitUsage;
    }

    const std::optional<TFileIdentity> replaced = outputFile          ? outputFile->Replaced()
                                                  : options.Catalogue ? IdentityOf(*options.OutputFile)
                                                                      : std::nullopt;
    if (replaced) {
        const std::string problem = InputReplaced(options, files.Files, *replaced, console.In);
        if (!problem.empty()) {
            err << texts::LinePrefix << problem << '\n';
            return ExitUsage;
        }
    }
    std::optional<TCatalogueWriter> catalogue;
    if (options.Catalogue) {
        catalogue.emplace(*options.OutputFile, CatalogueTable(ShownColumns(options)));
        if (!catalogue->Problem().empty()) {
            err << texts::LinePrefix << texts::CannotWriteCatalogue(*options.OutputFile, catalogue->Problem())
                << '\n';
            return ExitFailure;
        }
    }
    std::ostream& target = outputFile ? outputFile->Stream() : out;

    const bool summary = options.Summary;
    TChainSettings settings{options, periods.Periods ? &*periods.Periods : nullptr, plan.Threads};
    TTerminalProgress progress(err, console.ErrIsTerminal);
    std::optional<TResumeJournal> journal;
    if (options.Resume) {
        journal.emplace(*options.OutputFile, options);
        if (!journal->Problem().empty()) {
            err << texts::LinePrefix << journal->Problem() << '\n';
            return ExitFailure;
        }
    }
    TResumeJournal* const kept = journal ? &*journal : nullptr;
    const int status =
        !summary ? RunSingle(settings, files.Files.front(), target, err, progress)
        : catalogue
            ? RunCatalogue(settings, files.Files, plan.Jobs, *catalogue,
                           CatalogueOptions(std::vector<std::string>(args.begin(), args.end()), options),
                           progress, kept)
            : RunSummary(settings, files.Files, plan.Jobs, target, progress, kept);
    if (!outputFile) {
        return AfterWriting(out, err, status);
    }
    // A single file that gave no series (a stop or a failure) leaves the target as it was; a
    // summary's rows are its result whatever their statuses.
    if ((summary || (status != ExitFailure && status != ExitStopped)) && !outputFile->Commit()) {
        err << texts::LinePrefix << outputFile->Problem() << '\n';
        return ExitFailure;
    }
    return status;
}

} // namespace

int RunBatch(std::span<const std::string_view> args, char defaultSeparator, std::ostream& out,
             std::ostream& err, const TBatchConsole& console) {
    const TParsedCommandLine parsed = ParseBatchArguments(args, defaultSeparator);
    if (std::holds_alternative<THelpRequest>(parsed)) {
        out << BatchUsage();
        return AfterWriting(out, err, ExitCompleted);
    }
    if (std::holds_alternative<TVersionRequest>(parsed)) {
        out << "zeltrovan-batch (" << ProgramName << ") " << ProgramVersion << '\n';
        return AfterWriting(out, err, ExitCompleted);
    }
    if (const auto* usageError = std::get_if<TUsageError>(&parsed)) {
        err << texts::LinePrefix << usageError->Problem << '\n' << texts::TryHelp << '\n';
        return ExitUsage;
    }
    // Each file's failures are its own status; this is for those of the run itself, such as
    // memory running out while the file list is read.
    try {
        return Run(std::get<TBatchOptions>(parsed), args, out, err, console);
    } catch (const std::exception& failure) {
        err << FailureText(failure) << '\n';
        return ExitFailure;
    }
}

} // namespace zeltrovan::batch

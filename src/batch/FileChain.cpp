#include "batch/FileChain.h"

#include "analysis/Actions.h"
#include "analysis/AnalysisMessages.h"
#include "analysis/WideScan.h"
#include "batch/BatchTexts.h"
#include "batch/BoxSearchStep.h"
#include "batch/MultibandStep.h"
#include "batch/PeriodogramSteps.h"
#include "batch/PhaseFoldingStep.h"
#include "batch/PlainLines.h"
#include "import/FieldRules.h"
#include "import/ProcessFile.h"
#include "import/SettingsCheck.h"
#include "model/ErrorReportText.h"
#include "model/UsableCpus.h"

#include <exception>
#include <new>

namespace zeltrovan::batch {

namespace {

// The bar of the largest amplitude, the first of equals.
std::optional<std::pair<double, double>> BestBar(const TSeries& spectrum) {
    const auto periods = spectrum.XValues();
    const auto amplitudes = spectrum.YValues();
    if (amplitudes.empty()) {
        return std::nullopt;
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < amplitudes.size(); ++k) {
        if (amplitudes[k] > amplitudes[best]) {
            best = k;
        }
    }
    return std::pair{periods[best], amplitudes[best]};
}

// The steps after the reading; the series the last stage produced, or nullptr when a step
// stopped.
const TSeries* RunSteps(TWorkData& data, const TChainSettings& settings, TMessageSink& messages,
                        TFileResult& result) {
    const TBatchOptions& options = settings.Options;
    const char separator = options.DecimalSeparator;
    if (options.Stage == TBatchStage::Import) {
        return &data.Series1;
    }
    // A grid made from the times is weighed before it is made.
    const auto scanFits = [&] {
        const std::string problem = AutoGridProblem(settings, data.Series1.XValues());
        if (!problem.empty()) {
            messages.ShowMessage(problem);
        }
        return problem.empty();
    };
    // The window and the Lomb–Scargle work on the values as read, two points at least, as the
    // derivative asks.
    const bool onValues = WorksOnValues(options);
    if (onValues && !data.Series1.HoldsData()) {
        messages.ShowMessage(std::string(FileNotProcessed));
        return nullptr;
    }
    // Times in order: the first and the last tell whether any two differ.
    if (onValues && data.Series1.X(0) == data.Series1.X(data.Series1.Count() - 1)) {
        messages.ShowMessage(std::string(texts::OneTimeOnly));
        return nullptr;
    }
    if (onValues && !scanFits()) {
        return nullptr;
    }
    // A bootstrap block over half the points is an option this file's length refuses, so the
    // file's row says so as a usage error, and the run's status with it.
    if (const std::string problem = BlockProblem(settings, data.Series1.Count());
        !problem.empty() && data.Series1.HoldsData()) {
        messages.ShowMessage(problem);
        result.Status = ExitUsage;
        return nullptr;
    }
    if (options.Stage == TBatchStage::Window) {
        return SamplingWindow(data, settings);
    }
    if (options.Stage == TBatchStage::Spectrum &&
        (options.Method == TBatchMethod::Pdm || options.Method == TBatchMethod::Ce)) {
        return PhaseFoldingSpectrum(data, settings, result);
    }
    if (options.Stage == TBatchStage::Spectrum && options.Method == TBatchMethod::Bls) {
        return BoxSearchSpectrum(data, settings, result, messages);
    }
    if (options.Stage == TBatchStage::Fold) {
        return FoldedPoints(data, settings, result);
    }
    if (options.Stage == TBatchStage::Spectrum && options.Method == TBatchMethod::Multiband) {
        return MultibandSpectrum(data, settings, result, messages);
    }
    if (options.Stage == TBatchStage::Spectrum && options.Method == TBatchMethod::LombScargle) {
        return LombScargleSpectrum(data, settings, result);
    }
    if (Button5Click(data, separator, messages) == TOutcome::Stopped) {
        return nullptr;
    }
    if (options.Stage == TBatchStage::Derivative) {
        return &data.Series4;
    }
    const std::size_t beforeFilter = data.Series4.Count();
    if (Button6Click(data, messages) == TOutcome::Stopped) {
        return nullptr;
    }
    result.Removed = beforeFilter - data.Series4.Count();
    result.DerivMean = data.State.DerivMean;
    if (options.Stage == TBatchStage::Sigma) {
        return &data.Series4;
    }
    if (Button7Click(data, messages) == TOutcome::Stopped) {
        return nullptr;
    }
    if (options.Stage == TBatchStage::Offset) {
        return &data.Series5;
    }
    // The automatic grid comes from this function's times, known only now.
    std::optional<TTrialGrid> autoGrid;
    if ((options.AutoScan || settings.FindComponents) && !scanFits()) {
        return nullptr;
    }
    if (options.AutoScan) {
        autoGrid = AutoScanGrid(options, data.Series1.XValues());
    }
    const TTrialGrid* wide = autoGrid ? &*autoGrid : settings.Grid;
    const TOutcome spectrum = wide != nullptr ? WideSpectrum(data, *wide, settings.Threads, messages)
                                              : Button4Click(data, options.Edit1, separator, messages);
    if (spectrum == TOutcome::Stopped) {
        return nullptr;
    }
    result.Best = BestBar(data.Series2);
    if (settings.FindComponents) {
        // A row shows no bar of a wide scan besides the best: the periodogram scans again on
        // the grid, and the bars' memory is better given to it. The 21 bars are its grid.
        if (wide != nullptr) {
            data.Series2.Clear();
        }
        DerivativePeriodogram(data, settings, result);
    }
    return &data.Series2;
}

// The steps after the reading, a step that stopped becoming the chain's status (a stop, or a
// usage error where an option did not fit the file) and note.
void FinishSteps(TWorkData& data, const TChainSettings& settings, TLastMessage& shown, TFileResult& result) {
    result.Produced = RunSteps(data, settings, shown, result);
    if (result.Produced == nullptr) {
        result.Status = result.Status == ExitUsage ? ExitUsage : ExitStopped;
        result.Note = PlainLines(shown.Last);
    }
}

void Failed(TFileResult& result, const TWorkData& data, const std::exception& failure) {
    result.Status = ExitFailure;
    result.Produced = nullptr;
    result.Points = data.Series1.Count();
    result.Note = FailureText(failure);
}

} // namespace

std::string FailureText(const std::exception& failure) {
    // The library's own description of a memory failure names a type, not what happened.
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
        return std::string(texts::OutOfMemory);
    }
    return ErrorReportText(failure.what());
}

TFileResult RunFileChain(TWorkData& data, const TChainSettings& settings, const std::string& path,
                         TMessageSink& messages, TMessageSink& ownLines, TReadProgress* progress,
                         TByteSource* bytes, const std::vector<TRowRun>* rows) {
    const TBatchOptions& options = settings.Options;
    TFileResult result;
    TLastMessage shown(messages);
    try {
        data.State.DataFileName = path;
        if (!options.Fields && !CheckPositionSettings(data.State, options.Boxes, shown)) {
            result.Status = ExitStopped;
            result.Note = PlainLines(shown.Last);
            return result;
        }
        TReadOptions readOptions;
        readOptions.Fields = options.Fields;
        readOptions.FieldNames = options.FieldNames;
        readOptions.Missing = options.Missing;
        readOptions.AnyOrder = WorksOnValues(options);
        readOptions.Hdu = options.Hdu;
        readOptions.AnyQuality = options.AnyQuality;
        readOptions.Progress = progress;
        // A file alone lets the reading choose from the CPUs and its size; files side by side
        // read on their share. One thread is one on any machine: the CPU count, read from the
        // system's files, would cost each of many small files more than its reading.
        readOptions.Threads =
            settings.Threads > 1 && settings.Threads >= UsableCpuCount() ? 0 : settings.Threads;
        readOptions.Streams = true;
        readOptions.FixedLineEnds = options.LineEnds;
        readOptions.Bytes = bytes;
        readOptions.Rows = rows;
        shown.Last.clear();
        const TReadSummary reading =
            ProcessDataFile(data, options.Boxes, options.DecimalSeparator, shown, readOptions);
        result.ReadEnd = reading.End;
        result.OtherSeparatorReads = reading.OtherSeparatorReads;
        result.Points = data.Series1.Count();
        result.Skipped = reading.Skipped;
        if (reading.End == TReadEnd::HeaderRefused) {
            result.Status = ExitStopped;
            result.Note = PlainLines(shown.Last);
            return result;
        }
        if (reading.Sorted) {
            ownLines.ShowMessage(std::string(texts::TimesSorted));
        }
        if (reading.FirstLineHoldsLineFeed) {
            ownLines.ShowMessage(std::string(texts::LineFeedHint));
        }
        if (reading.CutField != TCutField::None) {
            ownLines.ShowMessage(
                texts::FixedColumnsCutNumber(reading.CutField == TCutField::Time, reading.LikelyDelimiter));
        }
        if (reading.LineTooLong) {
            ownLines.ShowMessage(std::string(texts::LineTooLongHint));
        }
        if (reading.ByteOrderMark != TByteOrderMark::None) {
            ownLines.ShowMessage(texts::ByteOrderMarkHint(reading.ByteOrderMark == TByteOrderMark::Utf16));
        }
        if (reading.OtherSeparatorReads) {
            ownLines.ShowMessage(texts::OtherSeparatorHint(OtherSeparator(options.DecimalSeparator)));
        }
        const std::string readingMessage = PlainLines(shown.Last);
        FinishSteps(data, settings, shown, result);
        // A file of fields whose first row gave no point says why, not that nothing was read.
        if (result.Status == ExitStopped && !reading.Unconverted.empty()) {
            result.Note = reading.Unconverted;
        }
        if (result.Produced != nullptr && reading.End != TReadEnd::Whole) {
            result.Status = ExitPartialReading;
            result.Note = result.Note.empty() ? readingMessage : readingMessage + "\n" + result.Note;
        }
    } catch (const std::exception& failure) {
        Failed(result, data, failure);
    }
    return result;
}

TFileResult RunStepsOnFunction(TWorkData& data, const TChainSettings& settings, TMessageSink& messages) {
    TFileResult result;
    TLastMessage shown(messages);
    result.Points = data.Series1.Count();
    try {
        FinishSteps(data, settings, shown, result);
    } catch (const std::exception& failure) {
        Failed(result, data, failure);
    }
    return result;
}

} // namespace zeltrovan::batch

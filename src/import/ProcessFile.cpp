#include "import/ProcessFile.h"

#include "import/DataFile.h"
#include "import/FieldRules.h"
#include "import/ImportMessages.h"
#include "import/LineReader.h"
#include "import/LineRules.h"
#include "import/ParallelRead.h"
#include "import/SettingsCheck.h"
#include "model/Failure.h"
#include "numtext/NumberText.h"

#include <exception>
#include <string>

namespace zeltrovan {

namespace {

std::int32_t SkipCount(const std::string& box) {
    const auto parsed = ParseWholeNumber(box);
    if (!parsed) {
        throw TConversionError(NotAValidInteger(box));
    }
    return parsed.Value;
}

template <class TRule>
TReadSummary ReadSerial(TWorkData& data, TLineReader& reader, std::uint64_t fileSize, const TRule& rule,
                        char decimalSeparator, TMessageSink& messages) {
    TLineRules<TRule> lines(data, rule, decimalSeparator, fileSize);
    TReadSummary summary;
    while (!reader.AtEnd()) {
        // Whatever else fails inside a pass (a read error, memory for an endless line or for
        // the series) is a problem with the data; what was read so far stays.
        std::string_view line;
        try {
            line = reader.NextLine();
        } catch (const TFileChangedError&) {
            throw;
        } catch (const std::exception&) {
            return lines.UnreadLine(messages);
        }
        try {
            if (!lines.Line(line, messages, summary)) {
                return summary;
            }
        } catch (const std::exception&) {
            return lines.BadLine(line, messages);
        }
    }
    return {};
}

template <class TRule>
TReadSummary ReadFile(TWorkData& data, std::int32_t skip, const TRule& rule, char decimalSeparator,
                      TMessageSink& messages, const TReadOptions& options) {
    TDataFile file(data.State.DataFileName);
    try {
        TLineReader reader(file, TRule::Ends, options.Progress);
        // Lines skipped past the end of the file are empty; there is no need to count them out.
        for (std::int32_t skipped = 0; skipped < skip && !reader.AtEnd(); ++skipped) {
            (void)reader.NextLine();
        }
        const std::uint64_t start = reader.NextLineOffset();
        if (const unsigned threads = ReadingThreads(file.Size() - start, options); threads > 1) {
            return ReadParallel(data, file, start, threads, rule, decimalSeparator, messages, options);
        }
        return ReadSerial(data, reader, file.Size(), rule, decimalSeparator, messages);
    } catch (const TReadCancelled&) {
        return {TReadEnd::Cancelled};
    }
}

} // namespace

TOutcome Button1Click(TWorkData& data, const TImportBoxes& boxes, char decimalSeparator,
                      TMessageSink& messages, const TReadOptions& options) {
    if (!CheckPositionSettings(data.State, boxes, messages)) {
        return TOutcome::Stopped;
    }
    ProcessDataFile(data, boxes, decimalSeparator, messages, options);
    return TOutcome::Completed;
}

TReadSummary ProcessDataFile(TWorkData& data, const TImportBoxes& boxes, char decimalSeparator,
                             TMessageSink& messages, const TReadOptions& options) {
    // Cleared whenever it holds any point: a lone point of an earlier reading must not be
    // mixed into this one.
    data.Series1.Clear();
    const std::int32_t skip = SkipCount(boxes.Edit7);
    // An estimate of the series' size that proves too large is given back when the reading
    // ends, however it ends.
    struct TTrimOnExit {
        TSeries& Series;
        ~TTrimOnExit() { Series.TrimCapacity(); }
    } trim{data.Series1};
    if (options.Fields) {
        return ReadFile(data, skip, TDelimitedColumns(*options.Fields), decimalSeparator, messages, options);
    }
    const TFixedColumns columns(data.State, IsEndOfLineWord(boxes.Edit4), IsEndOfLineWord(boxes.Edit6));
    return ReadFile(data, skip, columns, decimalSeparator, messages, options);
}

} // namespace zeltrovan

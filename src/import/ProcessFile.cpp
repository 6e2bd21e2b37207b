#include "import/ProcessFile.h"

#include "import/DataFile.h"
#include "import/FieldRules.h"
#include "import/ImportMessages.h"
#include "import/LineReader.h"
#include "import/LongPath.h"
#include "import/ParallelRead.h"
#include "import/SeriesFill.h"
#include "import/SettingsCheck.h"
#include "model/ChosenFile.h"
#include "model/Failure.h"
#include "numtext/NumberText.h"

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace zeltrovan {

namespace {

// A folder too long for the system's path limit is entered one part at a time.
std::error_code EnterLongFolder(const std::filesystem::path& folder) {
    const int descriptor = OpenPath(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return {errno, std::system_category()};
    }
    const int entered = ::fchdir(descriptor);
    const int error = errno;
    ::close(descriptor);
    return entered == 0 ? std::error_code() : std::error_code(error, std::system_category());
}

void TakeChosenFile(TWorkState& state, std::filesystem::path chosen) {
    // A path with trailing slashes names the folder before them, which then fails to open as
    // the folder it is rather than as no name at all.
    while (!chosen.has_filename() && chosen.has_relative_path()) {
        chosen = chosen.parent_path();
    }
    if (!chosen.has_filename()) {
        state.DataFileName = chosen.string();
        return;
    }
    state.DataFileName = chosen.filename().string();
    std::error_code error = EnterFolderOf(chosen);
    if (error == std::errc::filename_too_long) {
        error = EnterLongFolder(chosen.parent_path());
    }
    if (error) {
        throw TFileError("Cannot change to folder \"" + chosen.parent_path().string() +
                         "\": " + error.message());
    }
}

std::int32_t SkipCount(const std::string& box) {
    const auto parsed = ParseWholeNumber(box);
    if (!parsed) {
        throw TConversionError("'" + box + "' is not a valid integer value");
    }
    return parsed.Value;
}

template <class TRule>
TReadSummary ReadSerial(TWorkData& data, TLineReader& reader, std::uint64_t fileSize, const TRule& rule,
                        char decimalSeparator, TMessageSink& messages) {
    TSeriesFill fill(data, rule.ReadsErrors());
    bool firstLine = true;
    while (!reader.AtEnd()) {
        std::string_view line;
        bool lineRead = false;
        TLineValues values;
        bool accepted = false;
        try {
            line = reader.NextLine();
            lineRead = true;
            rule.NoteLineRead(data.State, line.size());
            values = rule.Convert(line, decimalSeparator);
            if (values.Converted) {
                if (firstLine) {
                    fill.PreSize(fileSize, line.size());
                }
                accepted = fill.Accept(values.Time, values.Value, values.Error);
            }
        } catch (const TFileChangedError&) {
            throw;
        } catch (const std::exception&) {
            // Whatever else fails inside a pass (a read error, memory for an endless line) is
            // a problem with the data; what was read so far stays.
            values.Converted = false;
        }
        if (!values.Converted) {
            const char other = OtherSeparator(decimalSeparator);
            return fill.BadLine(messages, firstLine && lineRead && other != '\0' &&
                                              rule.Convert(line, other).Converted);
        }
        if (!accepted) {
            return fill.TimeDecreased(messages, values.TimeText);
        }
        firstLine = false;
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

TOutcome Button1Click(TWorkData& data, const TImportBoxes& boxes,
                      const std::optional<std::filesystem::path>& chosen, char decimalSeparator,
                      TMessageSink& messages, const TReadOptions& options) {
    if (chosen) {
        TakeChosenFile(data.State, *chosen);
    }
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
    data.Errors.clear();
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

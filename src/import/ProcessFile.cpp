#include "import/ProcessFile.h"

#include "import/DataFile.h"
#include "import/FieldCut.h"
#include "import/ImportMessages.h"
#include "import/LineReader.h"
#include "import/SettingsCheck.h"
#include "model/ChosenFile.h"
#include "model/Failure.h"
#include "numtext/NumberText.h"

#include <exception>
#include <limits>
#include <string>
#include <system_error>

namespace zeltrovan {

namespace {

void TakeChosenFile(TWorkState& state, const std::filesystem::path& chosen) {
    state.DataFileName = chosen.filename().string();
    if (const std::error_code error = EnterFolderOf(chosen)) {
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

std::int32_t LineLength(std::string_view line) {
    constexpr auto longest = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(line.size() < longest ? line.size() : longest);
}

// Lines in a file of fileSize bytes whose lines are about as long as the first, with a CR LF
// end each and a little room for shorter ones.
std::size_t EstimatedLineCount(std::uint64_t fileSize, std::size_t firstLineLength) {
    const std::uint64_t lines = fileSize / (firstLineLength + 2);
    return static_cast<std::size_t>(lines + lines / 16 + 16);
}

enum class TPass { Accepted, BadLine, TimeDecreased };

struct TPassResult {
    TPass Kind = TPass::Accepted;
    std::size_t LineLength = 0;
    // The time field as cut from the line; valid until the reader moves on.
    std::string_view TimeText;
};

// One data line into Series1.
TPassResult ReadDataLine(TWorkData& data, TLineReader& reader, bool timeToEnd, bool functionToEnd,
                         char decimalSeparator) {
    TWorkState& state = data.State;
    const std::string_view line = reader.NextLine();
    if (timeToEnd) {
        state.TimeTo = LineLength(line);
    }
    if (functionToEnd) {
        state.FuncTo = LineLength(line);
    }
    const std::string_view timeText = CutField(line, state.TimeFrom, state.TimeTo);
    const auto time = ParseFraction(timeText, decimalSeparator);
    if (!time) {
        return {TPass::BadLine, line.size(), timeText};
    }
    const auto function = ParseFraction(CutField(line, state.FuncFrom, state.FuncTo), decimalSeparator);
    if (!function) {
        return {TPass::BadLine, line.size(), timeText};
    }
    data.Series1.Add(time.Value, function.Value, colours::Red);
    if (data.Series1.HoldsData() && time.Value < state.PrevTime) {
        return {TPass::TimeDecreased, line.size(), timeText};
    }
    state.PrevTime = time.Value;
    return {TPass::Accepted, line.size(), timeText};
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
                             TMessageSink& messages, [[maybe_unused]] const TReadOptions& options) {
    // Cleared whenever it holds any point: a lone point of an earlier reading must not be
    // mixed into this one.
    data.Series1.Clear();
    const std::int32_t skip = SkipCount(boxes.Edit7);

    TDataFile file(data.State.DataFileName);
    TLineReader reader(file);
    // Lines skipped past the end of the file are empty; there is no need to count them out.
    for (std::int32_t skipped = 0; skipped < skip && !reader.AtEnd(); ++skipped) {
        (void)reader.NextLine();
    }

    const bool timeToEnd = IsEndOfLineWord(boxes.Edit4);
    const bool functionToEnd = IsEndOfLineWord(boxes.Edit6);
    // The series is sized once from the first line's length, and an estimate that proves too
    // large is given back when the reading ends, however it ends.
    struct TTrimOnExit {
        TSeries& Series;
        ~TTrimOnExit() { Series.TrimCapacity(); }
    } trim{data.Series1};
    bool sized = false;
    while (!reader.AtEnd()) {
        TPassResult pass;
        try {
            pass = ReadDataLine(data, reader, timeToEnd, functionToEnd, decimalSeparator);
        } catch (const std::exception&) {
            // Whatever fails inside a pass (a read error, memory for an endless line) is a
            // problem with the data; what was read so far stays.
            pass.Kind = TPass::BadLine;
        }
        if (!sized && pass.Kind != TPass::BadLine) {
            sized = true;
            data.Series1.Reserve(EstimatedLineCount(file.Size(), pass.LineLength));
        }
        if (pass.Kind == TPass::BadLine) {
            messages.ShowMessage(std::string(DataReadingProblem));
            return {TReadEnd::BadLine};
        }
        if (pass.Kind == TPass::TimeDecreased) {
            messages.ShowMessage(TimeDecreasesMessage(pass.TimeText));
            return {TReadEnd::TimeDecreased};
        }
    }
    return {};
}

} // namespace zeltrovan

#pragma once

#include "import/FieldRules.h"
#include "import/SeriesFill.h"
#include "model/MessageSink.h"
#include "model/WorkData.h"

#include <cstdint>
#include <string_view>

namespace zeltrovan {

// What happens to each data line of a reading, in file order, whichever reader found it: its
// length is noted for "EOL" positions, the series is sized at the first point, a point below
// the one before ends the reading (M4), a line that does not convert ends it too (M5), with a
// hint when the first data line reads with the other separator. Inline, since the serial
// reader calls it for every line.
template <class TRule> class TLineRules {
  public:
    TLineRules(TWorkData& data, const TRule& rule, char separator, std::uint64_t fileSize) noexcept
        : FData(data), FFill(data), FRule(rule), FSeparator(separator), FFileSize(fileSize) {}

    // One whole line; false when it ended the reading, and summary then says how.
    bool Line(std::string_view line, TMessageSink& messages, TReadSummary& summary) {
        NoteLineRead(line.size());
        const TLineValues values = FRule.Convert(line, FSeparator);
        if (!values.Converted) {
            summary = BadLine(line, messages);
            return false;
        }
        return Point(values.Time, values.Value, line.size(), values.TimeText, messages, summary);
    }

    // The point of a converted line of lineLength bytes whose time field is timeText.
    bool Point(double time, double value, std::size_t lineLength, std::string_view timeText,
               TMessageSink& messages, TReadSummary& summary) {
        if (!FSized) {
            FSized = true;
            FFill.PreSize(FFileSize, lineLength);
        }
        if (!FFill.Accept(time, value)) {
            summary = FFill.TimeDecreased(messages, timeText);
            return false;
        }
        FFirstLine = false;
        return true;
    }

    // Points of converted lines known to be in order, none below the last accepted time.
    void PointsInOrder(const double* times, const double* values, std::size_t count) {
        FFill.AcceptInOrder(times, values, count);
    }

    void NoteLineRead(std::size_t length) const noexcept { FRule.NoteLineRead(FData.State, length); }

    // M5 at line, which did not convert or could not be taken.
    TReadSummary BadLine(std::string_view line, TMessageSink& messages) const {
        const char other = OtherSeparator(FSeparator);
        return FFill.BadLine(messages, FFirstLine && other != '\0' && FRule.Convert(line, other).Converted);
    }

    // M5 at a line that could not be read at all.
    TReadSummary UnreadLine(TMessageSink& messages) const { return FFill.BadLine(messages, false); }

  private:
    TWorkData& FData;
    TSeriesFill FFill;
    const TRule& FRule;
    char FSeparator;
    std::uint64_t FFileSize;
    bool FSized = false;
    bool FFirstLine = true;
};

} // namespace zeltrovan

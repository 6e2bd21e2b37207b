#pragma once

#include "import/FieldRules.h"
#include "import/SeriesFill.h"
#include "model/MessageSink.h"
#include "model/WorkData.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zeltrovan {

// What happens to each data line of a reading, in file order, whichever reader found it: its
// length is noted for "EOL" positions, the series is sized at the first point, a point below
// the one before ends the reading (M4) unless any order is allowed, a line that does not
// convert ends it too (M5), with a hint when the first data line reads with the other
// separator; a line the rule finds missing is counted. Inline, since the serial reader calls
// it for every line.
template <class TRule> class TLineRules {
  public:
    TLineRules(TWorkData& data, const TRule& rule, char separator, std::uint64_t fileSize,
               bool anyOrder = false) noexcept
        : FData(data), FFill(data, rule.ReadsErrors(), anyOrder, rule.ReadsBands()), FRule(rule),
          FSeparator(separator), FFileSize(fileSize) {}

    // One whole line; false when it ended the reading, and summary then says how.
    bool Line(std::string_view line, TMessageSink& messages, TReadSummary& summary) {
        NoteLineRead(line.size());
        const TLineValues values = FRule.Convert(line, FSeparator);
        if (values.Missing) {
            ++FSkipped;
            return true;
        }
        if (!values.Converted) {
            summary = BadLine(line, messages);
            return false;
        }
        return Point(values.Time, values.Value, values.Error, line, values.TimeText, messages, summary,
                     FRule.ReadsBands() ? BandCode(values.BandText) : 0);
    }

    // The point of a converted line whose time field is timeText; error is its sigma where the
    // rule reads one.
    bool Point(double time, double value, double error, std::string_view line, std::string_view timeText,
               TMessageSink& messages, TReadSummary& summary, std::uint32_t band = 0) {
        if (!FSized) {
            FSized = true;
            FFill.PreSize(FFileSize, line.size());
            FCutField = FRule.CutsNumber(line, FSeparator);
            FLikelyDelimiter = LikelyDelimiter(line);
        }
        if (!FFill.Accept(time, value, error, band)) {
            summary = FFill.TimeDecreased(messages, timeText);
            return false;
        }
        FFirstLine = false;
        return true;
    }

    // Points of converted lines known to be in order, none below the last accepted time;
    // errors null where the rule reads none.
    void PointsInOrder(const double* times, const double* values, const double* errors, std::size_t count) {
        FFill.AcceptInOrder(times, values, errors, count);
    }

    void NoteLineRead(std::size_t length) const noexcept { FRule.NoteLineRead(FData.State, length); }

    // Lines left out elsewhere (by a block of the parallel reading).
    void Skip(std::uint64_t lines) noexcept { FSkipped += lines; }

    // Once the reading has ended, however it ended: summary gets the count of lines left out,
    // and points kept out of order are sorted.
    void Finish(TReadSummary& summary) {
        summary.Skipped = FSkipped;
        summary.Sorted = FFill.Finish();
        summary.CutField = FCutField;
        summary.LikelyDelimiter = FCutField != TCutField::None ? FLikelyDelimiter : '\0';
    }

    // M5 at line, which did not convert or could not be taken.
    TReadSummary BadLine(std::string_view line, TMessageSink& messages) const {
        const char other = OtherSeparator(FSeparator);
        TReadSummary summary =
            FFill.BadLine(messages, FFirstLine && other != '\0' && FRule.Convert(line, other).Converted);
        summary.LineTooLong = line.size() > FRule.LongestLine();
        if constexpr (requires { FRule.Unconverted(line, FSeparator); }) {
            if (FFirstLine && !summary.LineTooLong) {
                summary.Unconverted = FRule.Unconverted(line, FSeparator);
            }
        }
        return summary;
    }

    // M5 at a line that could not be read at all.
    TReadSummary UnreadLine(TMessageSink& messages) const { return FFill.BadLine(messages, false); }

  private:
    // The place of a band's label in the data's names, added where new.
    std::uint32_t BandCode(std::string_view label) {
        const auto [place, added] =
            FBandCodes.try_emplace(std::string(label), static_cast<std::uint32_t>(FData.BandNames.size()));
        if (added) {
            FData.BandNames.emplace_back(label);
        }
        return place->second;
    }

    // ';' or a ',' that is no decimal separator where the line holds one; blanks otherwise.
    char LikelyDelimiter(std::string_view line) const noexcept {
        if (line.find(';') != std::string_view::npos) {
            return ';';
        }
        return FSeparator != ',' && line.find(',') != std::string_view::npos ? ',' : '\0';
    }

    TWorkData& FData;
    TSeriesFill FFill;
    const TRule& FRule;
    char FSeparator;
    std::uint64_t FFileSize;
    bool FSized = false;
    bool FFirstLine = true;
    std::uint64_t FSkipped = 0;
    TCutField FCutField = TCutField::None;
    char FLikelyDelimiter = 0;
    std::unordered_map<std::string, std::uint32_t> FBandCodes;
};

} // namespace zeltrovan

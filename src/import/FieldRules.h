#pragma once

#include "import/FieldCut.h"
#include "import/ImportMessages.h"
#include "import/LineStops.h"
#include "import/ReadOptions.h"
#include "model/WorkState.h"
#include "numtext/NumberText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace zeltrovan {

// What one data line gives: both numbers when both fields convert, and the time field as it
// stands in the line (quoted by the decreasing-time message).
struct TLineValues {
    bool Converted = false;
    double Time = 0;
    double Value = 0;
    double Error = 0; // sigma, where the rule reads an error field
    std::string_view TimeText;
    std::string_view BandText; // unquoted, where the rule reads a band field
    // The line holds no point and is to be left out (TMissingRows::Skip); not Converted.
    bool Missing = false;
};

// The least error sigma a line may give: any positive one, the weights being scaled by a
// common factor before 1 / sigma^2 is taken.
inline constexpr double SmallestError = std::numeric_limits<double>::denorm_min();

// The separator that a file written in the other common convention uses, or 0.
constexpr char OtherSeparator(char decimalSeparator) noexcept {
    return decimalSeparator == '.' ? ',' : decimalSeparator == ',' ? '.' : '\0';
}

inline std::int32_t LineLength(std::size_t length) noexcept {
    constexpr auto longest = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(length < longest ? length : longest);
}

// Time and value at fixed character positions; an "EOL" last position follows each line's
// length, and the working record keeps the length of the last line read.
class TFixedColumns {
  public:
    static constexpr TLineEnds Ends = TLineEnds::CarriageReturn;

    TFixedColumns(const TWorkState& state, bool timeToEnd, bool valueToEnd) noexcept
        : FTimeFrom(state.TimeFrom), FTimeTo(state.TimeTo), FFuncFrom(state.FuncFrom), FFuncTo(state.FuncTo),
          FTimeToEnd(timeToEnd), FFuncToEnd(valueToEnd) {}

    TLineValues Convert(std::string_view line, char separator) const noexcept {
        const std::int32_t length = LineLength(line.size());
        TLineValues values;
        values.TimeText = CutField(line, FTimeFrom, FTimeToEnd ? length : FTimeTo);
        const auto time = ParseFraction(values.TimeText, separator);
        if (!time) {
            return values;
        }
        const auto value = ParseFraction(CutField(line, FFuncFrom, FFuncToEnd ? length : FFuncTo), separator);
        values.Converted = static_cast<bool>(value);
        values.Time = time.Value;
        values.Value = value.Value;
        return values;
    }

    static constexpr bool ReadsErrors() noexcept { return false; }
    static constexpr bool ReadsBands() noexcept { return false; }

    // A line of any length is read.
    static constexpr std::size_t LongestLine() noexcept { return std::numeric_limits<std::size_t>::max(); }

    // The bytes of a line the fields and the look past their ends need: a line of any length
    // costs no more (all of it where a field runs to the line's end).
    std::size_t LineBytesNeeded() const noexcept {
        if (FTimeToEnd || FFuncToEnd) {
            return std::numeric_limits<std::size_t>::max();
        }
        return static_cast<std::size_t>(std::max({FTimeTo, FFuncTo, std::int32_t{0}})) + 1;
    }

    // Which field of line ends where the number in it goes on: its last character a digit or
    // the separator, and the next one a digit, a point, the separator or an exponent.
    TCutField CutsNumber(std::string_view line, char separator) const noexcept {
        const auto cuts = [&](std::int32_t to, bool toEnd) {
            if (toEnd || to < 1 || static_cast<std::size_t>(to) >= line.size()) {
                return false;
            }
            const char last = line[static_cast<std::size_t>(to) - 1];
            const char next = line[static_cast<std::size_t>(to)];
            const auto digit = [](char c) { return c >= '0' && c <= '9'; };
            return (digit(last) || last == separator) &&
                   (digit(next) || next == '.' || next == separator || next == 'e' || next == 'E');
        };
        return cuts(FTimeTo, FTimeToEnd)   ? TCutField::Time
               : cuts(FFuncTo, FFuncToEnd) ? TCutField::Value
                                           : TCutField::None;
    }

    void NoteLineRead(TWorkState& state, std::size_t length) const noexcept {
        if (FTimeToEnd) {
            state.TimeTo = LineLength(length);
        }
        if (FFuncToEnd) {
            state.FuncTo = LineLength(length);
        }
    }

  private:
    std::int32_t FTimeFrom;
    std::int32_t FTimeTo;
    std::int32_t FFuncFrom;
    std::int32_t FFuncTo;
    bool FTimeToEnd;
    bool FFuncToEnd;
};

// Fixed columns in a file whose lines may also end in a lone LF, as Unix tools write them:
// the batch tool's choice, never the window's.
class TFixedColumnsAnyBreak : public TFixedColumns {
  public:
    static constexpr TLineEnds Ends = TLineEnds::AnyBreak;

    explicit TFixedColumnsAnyBreak(const TFixedColumns& columns) noexcept : TFixedColumns(columns) {}
};

// Time and value in numbered fields, separated by runs of blanks and tabs or by each single
// delimiter byte. A double quote opens a part in which separators do not split, up to the
// next one (a doubled quote inside closes and reopens it, as RFC 4180 writes a quote); a
// field that is one quoted part (spaces around it aside) is converted without its quotes.
// Quotes do not reach across line ends.
class TDelimitedColumns {
  public:
    static constexpr TLineEnds Ends = TLineEnds::AnyBreak;

    explicit TDelimitedColumns(const TDelimitedFields& fields,
                               TMissingRows missing = TMissingRows::Stop) noexcept
        : FTimeField(fields.TimeField), FValueField(fields.ValueField), FErrorField(fields.ErrorField),
          FBandField(fields.BandField), FDelimiter(fields.Delimiter),
          FSkipMissing(missing == TMissingRows::Skip) {
        const auto mark = [this](char c) { FEndsField[static_cast<unsigned char>(c)] = true; };
        mark('"');
        if (fields.Delimiter == 0) {
            mark(' ');
            mark('\t');
        } else {
            mark(fields.Delimiter);
        }
    }

    TLineValues Convert(std::string_view line, char separator) const noexcept {
        TLineValues values;
        if (line.size() > LongestLine()) {
            return values;
        }
        if (FSkipMissing && HoldsNoFields(line)) {
            values.Missing = true;
            return values;
        }
        std::string_view timeText;
        std::string_view valueText;
        std::string_view errorText;
        if (!Cut(line, timeText, valueText, errorText, values.BandText)) {
            return values;
        }
        values.TimeText = timeText;
        timeText = Unquoted(timeText);
        valueText = Unquoted(valueText);
        errorText = Unquoted(errorText);
        values.BandText = Unquoted(values.BandText);
        if (FSkipMissing &&
            (IsMissing(timeText) || IsMissing(valueText) || (ReadsErrors() && IsMissing(errorText)) ||
             (ReadsBands() && IsMissing(values.BandText)))) {
            values.Missing = true;
            return values;
        }
        const auto time = ParseFieldFraction(timeText, separator);
        if (!time) {
            return values;
        }
        const auto value = ParseFieldFraction(valueText, separator);
        values.Converted = static_cast<bool>(value);
        values.Time = time.Value;
        values.Value = value.Value;
        if (values.Converted && ReadsErrors()) {
            const auto error = ParseFieldFraction(errorText, separator);
            // Below SmallestError the weight 1 / sigma^2 would not be a number.
            values.Converted = static_cast<bool>(error) && error.Value >= SmallestError;
            values.Error = error.Value;
        }
        values.Converted = values.Converted && !(ReadsBands() && values.BandText.empty());
        return values;
    }

    bool ReadsErrors() const noexcept { return FErrorField != 0; }
    bool ReadsBands() const noexcept { return FBandField != 0; }

    // No row of a table is this long: a longer line is not converted, and only one byte more
    // than this of it is held to tell so.
    static constexpr std::size_t LongestLine() noexcept { return std::size_t{64} << 20; }
    static constexpr std::size_t LineBytesNeeded() noexcept { return LongestLine() + 1; }

    // Why a line that Convert refuses gives no point: the line lacks a field, or the first of
    // its time, value and error fields that is no number (or no usable error), with its text,
    // or its band is empty.
    std::string Unconverted(std::string_view line, char separator) const {
        std::string_view timeText;
        std::string_view valueText;
        std::string_view errorText;
        std::string_view bandText;
        if (!Cut(line, timeText, valueText, errorText, bandText)) {
            return FirstRowLacksFields(line);
        }
        if (ReadsBands() && Unquoted(bandText).empty()) {
            return FirstRowFieldNot(FBandField, bandText, "a band");
        }
        const std::pair<std::int32_t, std::string_view> fields[] = {
            {FTimeField, timeText}, {FValueField, valueText}, {FErrorField, errorText}};
        for (const auto& [field, text] : fields) {
            if (field == 0) {
                continue;
            }
            const auto number = ParseFieldFraction(Unquoted(text), separator);
            if (!number || (field == FErrorField && number.Value < SmallestError)) {
                return FirstRowFieldNot(field, text,
                                        field == FErrorField && number ? "a usable error" : "a number");
            }
        }
        return {};
    }

    static TCutField CutsNumber(std::string_view, char) noexcept { return TCutField::None; }

    void NoteLineRead(TWorkState&, std::size_t) const noexcept {}

    // Calls take(number, text) for each field of line in order, numbered from 1, with the
    // text as it stands (quotes and blanks around kept), until take returns false or the
    // fields end. Whether take stopped it.
    template <class TTake> bool EachField(std::string_view line, TTake take) const {
        const char* p = line.data();
        const char* const end = p + line.size();
        for (std::int32_t field = 1;; ++field) {
            if (FDelimiter == 0) {
                while (p != end && IsBlank(*p)) {
                    ++p;
                }
                if (p == end) {
                    return false;
                }
            }
            const char* const start = p;
            p = FieldEnd(p, end);
            if (!take(field, std::string_view(start, static_cast<std::size_t>(p - start)))) {
                return true;
            }
            if (p == end) {
                return false;
            }
            ++p; // past the delimiter, or the first blank of a run
        }
    }

    // A blank line or a comment: nothing but blanks and tabs, or '#' as the first other byte.
    static bool HoldsNoFields(std::string_view line) noexcept {
        for (const char c : line) {
            if (!IsBlank(c)) {
                return c == '#';
            }
        }
        return true;
    }

    // Whether the first field of line is text as it stands, where text holds no quote and does
    // not start with a blank: far cheaper than EachField, for the many lines of a table that
    // repeat the last line's key.
    bool FirstFieldIs(std::string_view line, std::string_view text) const noexcept {
        if (line.size() <= text.size() || !FEndsField[static_cast<unsigned char>(line[text.size()])] ||
            line[text.size()] == '"') {
            return false;
        }
        // A loop, not a call: the keys are short and the lines many.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (line[i] != text[i]) {
                return false;
            }
        }
        return true;
    }

    // The text of a field without the quotes of a field that is one quoted part, and without
    // the spaces around those quotes.
    static std::string_view Unquoted(std::string_view text) noexcept {
        std::size_t first = 0;
        std::size_t last = text.size();
        while (first != last && text[first] == ' ') {
            ++first;
        }
        while (last != first && text[last - 1] == ' ') {
            --last;
        }
        if (last - first >= 2 && text[first] == '"' && text[last - 1] == '"') {
            return text.substr(first + 1, last - first - 2);
        }
        return text;
    }

  private:
    static bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

    // An empty field or a word that surveys write for a value not measured.
    static bool IsMissing(std::string_view text) noexcept {
        while (!text.empty() && IsBlank(text.front())) {
            text.remove_prefix(1);
        }
        while (!text.empty() && IsBlank(text.back())) {
            text.remove_suffix(1);
        }
        const auto is = [text](std::string_view word) {
            if (text.size() != word.size()) {
                return false;
            }
            for (std::size_t i = 0; i < word.size(); ++i) {
                if ((text[i] | 0x20) != word[i]) {
                    return false;
                }
            }
            return true;
        };
        return text.empty() || is("nan") || is("null") || is("na");
    }

    // The end of the field that starts at p: the first separator outside quotes, or end.
    const char* FieldEnd(const char* p, const char* end) const noexcept {
        for (;;) {
            while (p != end && !FEndsField[static_cast<unsigned char>(*p)]) {
                ++p;
            }
            if (p == end || *p != '"') {
                return p;
            }
            // A quoted part runs to the next quote, or to the end of the line.
            const void* const closing = std::memchr(p + 1, '"', static_cast<std::size_t>(end - p - 1));
            if (closing == nullptr) {
                return end;
            }
            p = static_cast<const char*>(closing) + 1;
        }
    }

    // The fields as they stand; false when the line has fewer fields than asked.
    bool Cut(std::string_view line, std::string_view& timeText, std::string_view& valueText,
             std::string_view& errorText, std::string_view& bandText) const noexcept {
        std::int32_t last = FTimeField > FValueField ? FTimeField : FValueField;
        last = FErrorField > last ? FErrorField : last;
        last = FBandField > last ? FBandField : last;
        if (FTimeField < 1 || FValueField < 1 || FErrorField < 0 || FBandField < 0) {
            return false;
        }
        return EachField(line, [&](std::int32_t field, std::string_view text) {
            if (field == FTimeField) {
                timeText = text;
            }
            if (field == FValueField) {
                valueText = text;
            }
            if (field == FErrorField) {
                errorText = text;
            }
            if (field == FBandField) {
                bandText = text;
            }
            return field != last;
        });
    }

    std::int32_t FTimeField;
    std::int32_t FValueField;
    std::int32_t FErrorField;
    std::int32_t FBandField;
    char FDelimiter;
    bool FSkipMissing;
    // The bytes that end a field's text or open a quoted part: one lookup a byte.
    std::array<bool, 256> FEndsField{};
};

} // namespace zeltrovan

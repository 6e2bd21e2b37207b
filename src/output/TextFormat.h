#pragma once

#include "numtext/SeventeenDigits.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace zeltrovan {

// How series and records are written as text: tab-separated lines without a header, CSV with
// a header line, or JSON Lines (one object a line).
enum class TTextFormat : std::uint8_t { Tsv, Csv, JsonLines };

// What a line of a format is made of, for every writer of that format: the header, what
// stands before each field and after the last, how numbers, texts and absent fields are
// written, and how a run ends. A line is LineStart() FieldLead(0) field FieldLead(1) field ...
// LineEnd().
class TTextFormatRules {
  public:
    explicit TTextFormatRules(TTextFormat format) noexcept : FFormat(format) {}

    // The header line with its line end: CSV's names (quoted as texts are); empty otherwise.
    std::string Header(std::span<const std::string_view> names) const;
    std::string_view LineStart() const noexcept;
    // What precedes field `index` of a line: its separator and, in JSON, its quoted name.
    std::string FieldLead(std::size_t index, std::string_view name) const;
    std::string_view LineEnd() const noexcept;

    // A number with 17 significant digits, '.' as decimal point; JSON writes null for a value
    // that is not finite. Needs NumberRoom bytes at `at`; returns the end of what it wrote.
    static constexpr std::size_t NumberRoom = SeventeenDigitsRoom;
    char* PutNumber(char* at, double value) const noexcept {
        if (FFormat == TTextFormat::JsonLines && !std::isfinite(value)) {
            std::memcpy(at, "null", 4);
            return at + 4;
        }
        return PutSeventeenDigits(at, value);
    }
    void AppendNumber(std::string& line, double value) const;
    // A text escaped as TextEscapes.h says for the format, so that a reader gets its bytes back.
    void AppendText(std::string& line, std::string_view text) const;
    // A field with no value: empty, or null in JSON.
    std::string_view Absent() const noexcept;

    // Ends a run: JSON Lines closes it with {"messages":[...],"status":N}; the others write
    // nothing.
    void Finish(std::ostream& out, std::span<const std::string> messages, int status) const;

  private:
    TTextFormat FFormat;
};

} // namespace zeltrovan

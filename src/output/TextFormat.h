#pragma once

#include "numtext/SeventeenDigits.h"
#include "numtext/ShortestDigits.h"

#include <algorithm>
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

// The significant digits of the numbers written: the fewest that read back to the same double
// (0.82), or always 17 (0.81999999999999995), the form of earlier versions.
enum class TNumberDigits : std::uint8_t { Shortest, Seventeen };

// What a line of a format is made of, for every writer of that format: the header, what
// stands before each field and after the last, how numbers, texts and absent fields are
// written, and how a run ends. A line is LineStart() FieldLead(0) field FieldLead(1) field ...
// LineEnd().
class TTextFormatRules {
  public:
    // Not explicit: a format alone is written with its shortest numbers.
    TTextFormatRules(TTextFormat format, TNumberDigits digits = TNumberDigits::Shortest) noexcept
        : FFormat(format), FDigits(digits) {}

    // The header line with its line end: CSV's names (quoted as texts are); empty otherwise.
    std::string Header(std::span<const std::string_view> names) const;
    std::string_view LineStart() const noexcept;
    // What precedes field `index` of a line: its separator and, in JSON, its quoted name.
    std::string FieldLead(std::size_t index, std::string_view name) const;
    std::string_view LineEnd() const noexcept;

    // A number with the digits chosen, laid out as C's "%.17g" does, '.' as decimal point;
    // JSON writes null for a value that is not finite. Needs NumberRoom bytes at `at`; returns
    // the end of what it wrote.
    static constexpr std::size_t NumberRoom =
        static_cast<std::size_t>(std::max(SeventeenDigitsRoom, ShortestDigitsRoom));
    char* PutNumber(char* at, double value) const noexcept {
        if (FFormat == TTextFormat::JsonLines && !std::isfinite(value)) {
            std::memcpy(at, "null", 4);
            return at + 4;
        }
        return FDigits == TNumberDigits::Seventeen ? PutSeventeenDigits(at, value)
                                                   : PutShortestDigits(at, value);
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
    TNumberDigits FDigits;
};

} // namespace zeltrovan

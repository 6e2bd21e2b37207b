#pragma once

#include "batch/BatchOptions.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zeltrovan::batch {

// What an option takes after its name.
enum class TValueKind : std::uint8_t {
    None,        // nothing: a flag, refused with "=value"
    Text,        // the next argument or the text after '=', whatever it looks like
    WholeNumber, // a Text of decimal digits within the row's limits, refused otherwise
};

// The smallest and largest number a row takes: the value of a WholeNumber, or the number
// inside a Text value that has one (the count of --scan).
struct TLimits {
    std::uint64_t Least = 0;
    std::uint64_t Most = 0;
};

// The command line read so far.
struct TParseState {
    TBatchOptions Options;
    std::optional<char> Delimiter;
    // --decimal-separator was given: otherwise --fields reads '.'. Without --period
    // (Options.PeriodGiven) the central period's default is written with the separator in force.
    bool SeparatorGiven = false;
    // Set by an option that ends the parsing where it stands (--help, --version).
    std::optional<TParsedCommandLine> Ended;
};

struct TOptionValue {
    std::string_view Text;
    std::uint64_t Number = 0; // a WholeNumber's value
};

struct TOptionRow;
// Stores the value into the state; returns the problem, or an empty text when it was taken.
using TOptionHandler = std::string (*)(TParseState& state, const TOptionRow& row, const TOptionValue& value);

// One option: its name, the name of its value in --help (empty for a flag), what it takes,
// what stores it, its help lines and its limits. In Help, '\n' starts a new line of the
// description, {default} and {most} stand for Default and Limits.Most, and {periods} for the
// bounds of a period. ShortName is a one-letter name that means the same, or empty.
struct TOptionRow {
    std::string_view Name;
    std::string_view ShortName{};
    std::string_view ValueName{};
    TValueKind Kind;
    TOptionHandler Take;
    std::string_view Help;
    TLimits Limits{};
    std::string_view Default{};
};

// Every option, in the order --help lists them.
std::span<const TOptionRow> OptionTable();

// The row of name (long or short), or nullptr when no option has that name.
const TOptionRow* FindOption(std::string_view name);

// Hands value to the row's handler after the checks its kind asks for; returns the problem,
// or an empty text when it was taken.
std::string TakeOption(TParseState& state, const TOptionRow& row, std::string_view value);

// The option lines of --help: each name and value, then its description in a column of its own.
std::string OptionHelp();

} // namespace zeltrovan::batch

#pragma once

#include <string>
#include <string_view>

// Every text zeltrovan-batch writes of its own; the message boxes of the actions are the
// window's, in the core.
namespace zeltrovan::batch::texts {

inline constexpr std::string_view Usage =
    "Usage: zeltrovan-batch [OPTION]... FILE\n"
    "Runs the analysis chain on the data file FILE and prints the points of the series the last\n"
    "stage produced, one \"x<TAB>y\" line each. Option values are read as the window's boxes read them.\n"
    "\n"
    "  --time-from T          first position of the time field (default 1)\n"
    "  --time-to T            last position of the time field, or EOL (default 9)\n"
    "  --func-from T          first position of the function field (default 11)\n"
    "  --func-to T            last position of the function field, or EOL (default 18)\n"
    "  --skip T               number of leading lines to ignore (default 0)\n"
    "  --period T             central period of the spectrum (default 1.00)\n"
    "  --decimal-separator C  decimal separator of the numbers read (default: the locale's)\n"
    "  --stage STAGE          import, derivative, sigma, offset or spectrum (default spectrum)\n"
    "  --help                 print this text and exit\n"
    "\n"
    "Exit status: 0 the stage completed; 1 a step stopped with its message; 2 a command-line\n"
    "error; 3 a failure, whose description is on standard error.\n";

inline std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

inline std::string SeparatorNotOneCharacter(std::string_view value) {
    return "the decimal separator must be one character, not " + Quoted(value);
}
inline std::string UnknownStage(std::string_view value) {
    return "unknown stage " + Quoted(value);
}
inline std::string UnknownOption(std::string_view name) {
    return "unknown option " + Quoted(name);
}
inline std::string OptionNeedsValue(std::string_view name) {
    return "option " + Quoted(name) + " needs a value";
}
inline std::string MoreThanOneFile(std::string_view first, std::string_view second) {
    return "more than one data file: " + Quoted(first) + " and " + Quoted(second);
}
inline constexpr std::string_view EmptyFileName = "the data file name is empty";
inline constexpr std::string_view NoFileNamed = "no data file named";
inline constexpr std::string_view PointsNotWritten = "the points could not be written";
// Every line the program writes of its own starts with its name.
inline constexpr std::string_view LinePrefix = "zeltrovan-batch: ";

} // namespace zeltrovan::batch::texts

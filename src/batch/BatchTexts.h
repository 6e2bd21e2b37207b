#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Every text zeltrovan-batch writes of its own; the message boxes of the actions are the
// window's, in the core.
namespace zeltrovan::batch::texts {

inline constexpr std::string_view Usage =
    "Usage: zeltrovan-batch [OPTION]... FILE...\n"
    "Runs the analysis chain on the data file FILE and prints the points of the series the last\n"
    "stage produced, one \"x<TAB>y\" line each. Option values are read as the window's boxes read them.\n"
    "With two or more files, --files-from or --summary it prints one row a file instead:\n"
    "  file, points (read into the function), reading (none, M4 or M5: where it stopped),\n"
    "  removed (by the three-sigma filter), deriv_mean, best_period, best_amplitude (the bar of\n"
    "  the largest amplitude), status (the file's exit status alone), note (the message that\n"
    "  stopped it or the failure's description).\n"
    "Empty fields are steps not reached. Files run in parallel; rows come in the order given.\n"
    "\n"
    "  --time-from T          first position of the time field (default 1)\n"
    "  --time-to T            last position of the time field, or EOL (default 9)\n"
    "  --func-from T          first position of the function field (default 11)\n"
    "  --func-to T            last position of the function field, or EOL (default 18)\n"
    "  --skip T               number of leading lines to ignore (default 0)\n"
    "  --fields T,F           read the time from field T and the value from field F (from 1) of\n"
    "                         each line instead of the positions; fields are separated by runs\n"
    "                         of blanks and tabs, or by each --delimiter C (one byte, ',' or ';')\n"
    "  --delimiter C          the field separator of --fields\n"
    "  --period T             central period of the spectrum (default 1.00)\n"
    "  --scan FROM:TO:COUNT   the spectrum at COUNT periods from FROM to TO (FROM < TO, both\n"
    "                         positive, '.' as decimal point), evenly spaced in frequency,\n"
    "                         instead of the 21 around the central period; COUNT up to 10000000\n"
    "  --scan-periods FILE    the spectrum at the periods listed in FILE, one a line\n"
    "  --decimal-separator C  decimal separator of the numbers read (default: the locale's)\n"
    "  --stage STAGE          import, derivative, sigma, offset or spectrum (default spectrum)\n"
    "  --summary              one row a file, also for a single file\n"
    "  --files-from LIST      more data files, one path a line; - reads the list from stdin\n"
    "  --slice K/N            only every N-th file of the list, starting at the K-th (K from 0)\n"
    "  --jobs N               files run at once (default: the CPUs the process may use, fewer\n"
    "                         where that many files' scans and readings would not fit in the\n"
    "                         memory it may use: MemAvailable, a cgroup's memory.max, ulimit -v)\n"
    "  --format FORMAT        tsv (default, no header), csv (with a header line) or json (JSON\n"
    "                         Lines: an object a point or row, then {\"messages\":[...],\"status\":N})\n"
    "  --output FILE          write there instead of standard output; the file appears only\n"
    "                         when the result is complete\n"
    "  --version              print the program's name and version and exit\n"
    "  --help                 print this text and exit\n"
    "\n"
    "A progress bar is drawn on standard error when it is a terminal.\n"
    "\n"
    "Exit status: 0 the stage completed; 1 a step stopped with its message; 2 a command-line\n"
    "error; 3 a failure, whose description is on standard error; 4 the stage completed, but the\n"
    "reading stopped early at a time that decreased (M4) or a line that did not convert (M5),\n"
    "whose message is on standard error. With many files: 0 when every file's status was 0,\n"
    "otherwise the largest of them.\n";

inline std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

inline std::string SeparatorNotOneCharacter(std::string_view value) {
    return "the decimal separator must be one character, not " + Quoted(value);
}
inline std::string UnknownStage(std::string_view value) {
    return "unknown stage " + Quoted(value);
}
inline std::string UnknownFormat(std::string_view value) {
    return "the format must be tsv, csv or json, not " + Quoted(value);
}
inline std::string UnknownOption(std::string_view name) {
    return "unknown option " + Quoted(name);
}
inline std::string OptionNeedsValue(std::string_view name) {
    return "option " + Quoted(name) + " needs a value";
}
inline std::string OptionTakesNoValue(std::string_view name) {
    return "option " + Quoted(name) + " takes no value";
}
inline std::string JobsNotANumber(std::string_view value) {
    return "--jobs needs a whole number from 1 to 4096, not " + Quoted(value);
}
inline std::string FieldsNotTwoNumbers(std::string_view value) {
    return "--fields needs two field numbers T,F counted from 1, not " + Quoted(value);
}
inline std::string DelimiterNotOneByte(std::string_view value) {
    return "the delimiter must be one byte, not " + Quoted(value);
}
inline std::string SliceNotKOfN(std::string_view value) {
    return "--slice needs K/N with whole numbers 0 <= K < N, not " + Quoted(value);
}
inline std::string ScanNotThreeValues(std::string_view value) {
    return "--scan needs FROM:TO:COUNT, three values separated by colons, not " + Quoted(value);
}
inline std::string ScanPeriodNotPositive(std::string_view value) {
    return "the periods of --scan must be positive numbers with '.' as decimal point: " + Quoted(value);
}
inline std::string ScanFromNotBelowTo(std::string_view value) {
    return "the first period of --scan must be smaller than the last: " + Quoted(value);
}
inline std::string ScanCountOutOfRange(std::string_view value) {
    return "the number of periods of --scan must be a whole number from 1 to 10000000, not " + Quoted(value);
}
inline std::string ScanNeedsMemory(std::uint64_t need, std::uint64_t usable) {
    return "the periods of the scan need about " + std::to_string(need >> 20) + " MB a file, more than the " +
           std::to_string(usable >> 20) + " MB this process may use";
}
inline std::string PeriodsFileLineWrong(std::string_view file, std::size_t line) {
    return "line " + std::to_string(line) + " of the periods file " + Quoted(file) +
           " is not a positive period with '.' as decimal point";
}
inline std::string PeriodsFileEmpty(std::string_view file) {
    return "the periods file " + Quoted(file) + " lists no period";
}
inline std::string PeriodsFileTooLong(std::string_view file) {
    return "the periods file " + Quoted(file) + " lists more than 10000000 periods";
}
inline std::string CannotRead(std::string_view what, std::string_view file, std::string_view reason) {
    return "cannot read the " + std::string(what) + " " + Quoted(file) + ": " + std::string(reason);
}
inline std::string CannotWriteOutput(std::string_view file, std::string_view reason) {
    return "cannot write the output file " + Quoted(file) + ": " + std::string(reason);
}
inline constexpr std::string_view FileList = "file list";
inline constexpr std::string_view PeriodsFile = "periods file";
inline constexpr std::string_view EmptyFileName = "the data file name is empty";
inline constexpr std::string_view EmptyListName = "the name of the file list is empty";
inline constexpr std::string_view EmptyOutputName = "the name of the output file is empty";
inline constexpr std::string_view EmptyPeriodsName = "the name of the periods file is empty";
inline constexpr std::string_view NoFileNamed = "no data file named";
inline constexpr std::string_view NoFileInList = "the file list names no data file";
inline constexpr std::string_view DelimiterWithoutFields = "--delimiter needs --fields: it separates fields";
inline constexpr std::string_view TwoScans = "--scan and --scan-periods cannot be given together";
inline constexpr std::string_view PointsNotWritten = "the points could not be written";
// Every line the program writes of its own starts with its name.
inline constexpr std::string_view LinePrefix = "zeltrovan-batch: ";

// After M5 at the first data line, when that line reads with the other separator.
inline std::string OtherSeparatorHint(char otherSeparator) {
    return "the first data line reads with '" + std::string(1, otherSeparator) +
           "' as decimal separator: try --decimal-separator '" + std::string(1, otherSeparator) + "'";
}

// The reading's end in a summary row.
inline constexpr std::string_view ReadWhole = "none";
inline constexpr std::string_view ReadTimeDecreased = "M4";
inline constexpr std::string_view ReadBadLine = "M5";
inline constexpr std::string_view ReadCancelled = "cancelled";

} // namespace zeltrovan::batch::texts

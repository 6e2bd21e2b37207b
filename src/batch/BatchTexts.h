/*
 * Holds the wording of the program's help, errors, hints and notes, so that code which finds a
 * problem only picks a text and passes in the details. Fixed texts are constant views of literals;
 * texts that carry a name, value or limit are built by small functions that return an owned
 * string. Many of them go through Quoted, so that user input looks the same everywhere. The option
 * parser wraps such a string in TUsageError, where an empty string means no problem, so no message
 * here may come out empty. Limits and option names spelled inside a literal do not follow the code
 * that applies them and must be changed along with it.
 */
#pragma once

#include "numtext/ShortestDigits.h"

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

// Every text zeltrovan-batch writes of its own; the message boxes of the actions are the
// window's, in the core.
namespace zeltrovan::batch::texts {

// Before the option lines.
inline constexpr std::string_view UsageStart =
    "Usage: zeltrovan-batch [OPTION]... FILE...\n"
    "Runs the analysis chain on the data file FILE and prints the points of the series the last\n"
    "stage produced, one \"x<TAB>y\" line each. Option values are read as the window's boxes read them.\n"
    "With two or more files, --files-from or --summary it prints one row a file instead:\n"
    "  file, points (read into the function), reading (none, M4 or M5: where it stopped),\n"
    "  removed (by the three-sigma filter), deriv_mean, best_period, best_amplitude (the bar of\n"
    "  the largest amplitude), status (the file's exit status alone), note (the message that\n"
    "  stopped it or the failure's description), reason (the note in English words).\n"
    "Empty fields are steps not reached. Files run in parallel; rows come in the order given.\n"
    "With --method, --bootstrap or --components the rows also carry, between best_amplitude and\n"
    "status, component, power, fap, fap_bootstrap, snr, fit_period, fit_period_error,\n"
    "fit_amplitude, fit_amplitude_error, fit_phase and fit_phase_error, one row a component\n"
    "(--method bls, pdm and ce carry their own, listed under --method).\n"
    "A FILE of - is standard input; it, a FIFO and a pipe (such as <(zcat data.gz)) are read as\n"
    "a stream: as they come, serially, with no size taken at the start to read up to. A file\n"
    "that begins as gzip does (data.txt.gz) is read inflated.\n"
    "\n";
// After the option lines, which the option table makes.
inline constexpr std::string_view UsageEnd =
    "\n"
    "A progress bar is drawn on standard error when it is a terminal.\n"
    "\n"
    "Exit status: 0 the stage completed; 1 a step stopped with its message; 2 a command-line\n"
    "error; 3 a failure, whose description is on standard error, a write error among them; 4 the\n"
    "stage completed, but the reading stopped early at a time that decreased (M4) or a line that\n"
    "did not convert (M5), whose message is on standard error. With many files the most serious\n"
    "of the files' statuses: 3 over 2 over 1 over 4 over 0. A summary counts only a file's 3 and\n"
    "2 under --keep-going (the default), so that stopped and partial files are rows, not\n"
    "failures of the run; --strict counts every status.\n";

// Adds the quotes and changes nothing inside them, so an empty value still shows, as ''. A single
// character has to be made a string first, as the delimiter messages do with std::string(1, c).
inline std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// Takes the whole value rather than a char, since the values it reports are those that are empty
// or longer than one character.
inline std::string SeparatorNotOneCharacter(std::string_view value) {
    return "the decimal separator must be one character, not " + Quoted(value);
}
inline std::string UnknownStage(std::string_view value) {
    return "unknown stage " + Quoted(value);
}
inline std::string UnknownLineEnds(std::string_view value) {
    return "the line ends must be cr or any, not " + Quoted(value);
}
inline std::string UnknownDigits(std::string_view value) {
    return "the digits must be shortest or 17, not " + Quoted(value);
}
inline std::string UnknownFormat(std::string_view value) {
    return "the format must be tsv, csv or json, not " + Quoted(value);
}
// ParseBatchArguments passes the part before '=', so an unknown "--foo=3" is reported as '--foo'.
inline std::string UnknownOption(std::string_view name) {
    return "unknown option " + Quoted(name);
}
// The parser's answer when an option that takes a value is the last argument and has no '='.
// Anything that follows it would have been taken as the value, even another option's name.
inline std::string OptionNeedsValue(std::string_view name) {
    return "option " + Quoted(name) + " needs a value";
}
// Raised by the '=' itself: a flag written with '=' and nothing after it is refused too.
inline std::string OptionTakesNoValue(std::string_view name) {
    return "option " + Quoted(name) + " takes no value";
}
// For --components with the limits 1 and 100, the value "0" gives "--components needs a whole
// number from 1 to 100, not '0'". The value comes as text because it may hold no number at all, or
// one too large for 64 bits.
inline std::string WholeNumberOutOfRange(std::string_view name, std::uint64_t least, std::uint64_t most,
                                         std::string_view value) {
    return std::string(name) + " needs a whole number from " + std::to_string(least) + " to " +
           std::to_string(most) + ", not " + Quoted(value);
}
// T, F, E and B stand for the fields of time, value, error and band; the numbers count from 1,
// unlike the slices of --slice, which count from 0.
inline std::string FieldsNotTwoNumbers(std::string_view value) {
    return "--fields needs two field numbers T,F, three T,F,E or four T,F,E,B counted from 1, not " +
           Quoted(value);
}
inline std::string UnknownMissingRule(std::string_view value) {
    return "--missing takes skip or stop, not " + Quoted(value);
}
inline std::string UnknownQualityRule(std::string_view value) {
    return "--quality takes good or any, not " + Quoted(value);
}
inline constexpr std::string_view EmptyGroupBy = "--group-by needs a field's number or name";
inline constexpr std::string_view GroupByNeedsFields = "--group-by reads the fields of --fields";
inline constexpr std::string_view GroupByNotFits =
    "--group-by reads a FITS table where it lies on disk: inflate a compressed one, save a streamed one";
inline constexpr std::string_view EmptyHdu = "--hdu needs an HDU's number or name";
inline std::string DelimiterNotOneByte(std::string_view value) {
    return "the delimiter must be one byte, not " + Quoted(value);
}
// K counts from 0, so three runs that share a list take 0/3, 1/3 and 2/3, while 3/3 is refused. K
// and N end up as First and Count of TSlice.
inline std::string SliceNotKOfN(std::string_view value) {
    return "--slice needs K/N with whole numbers 0 <= K < N, not " + Quoted(value);
}
inline std::string ScanNotThreeValues(std::string_view value) {
    return "--scan needs FROM:TO:COUNT, three values separated by colons, not " + Quoted(value);
}
// The periods of --scan are written with '.' even when --decimal-separator names another
// character, and the message says so because the central period follows the separator instead.
inline std::string ScanPeriodNotPositive(std::string_view value) {
    return "the periods of --scan must be positive numbers with '.' as decimal point: " + Quoted(value);
}
inline std::string SnrWidthNotPositive(std::string_view value) {
    return "--snr-width must be a positive frequency with '.' as decimal point: " + Quoted(value);
}
inline std::string BlockNotWhole(std::string_view value) {
    return "--block must be auto or a whole number of points from 1, not " + Quoted(value);
}
// Both numbers count points. How many a file has is known only once it is read, so this concerns
// one file and cannot be settled with the command line.
inline std::string BlockAboveHalf(std::size_t block, std::size_t points) {
    return "--block " + std::to_string(block) + " is more than half of the file's " + std::to_string(points) +
           " points";
}
inline std::string EpochNotTime(std::string_view value) {
    return "--epoch must be mean or a time with '.' as decimal point, not " + Quoted(value);
}
inline std::string SegmentGapNotPositive(std::string_view value) {
    return "--segments must be a positive gap with '.' as decimal point: " + Quoted(value);
}
// Equal ends are refused as well: 5:5:10 has no range to spread its periods over.
inline std::string ScanFromNotBelowTo(std::string_view value) {
    return "the first period of --scan must be smaller than the last: " + Quoted(value);
}
// --scan is a single text with its count inside, so the count needs a message of its own besides
// WholeNumberOutOfRange. The limits are passed in, not spelled here, and so follow whatever the
// caller applies.
inline std::string ScanCountOutOfRange(std::string_view value, std::uint64_t least, std::uint64_t most) {
    return "the number of periods of --scan must be a whole number from " + std::to_string(least) + " to " +
           std::to_string(most) + ", not " + Quoted(value);
}
// Takes bytes; the shift by 20 divides by 1,048,576 and drops the remainder, so 1,572,864 bytes
// show as 1 MB. Two amounts less than 1 MB apart can therefore print as the same number.
inline std::string ScanNeedsMemory(std::uint64_t need, std::uint64_t usable) {
    return "the periods of the scan need about " + std::to_string(need >> 20) + " MB a file, more than the " +
           std::to_string(usable >> 20) + " MB this process may use";
}
// The line number is printed as it comes, with nothing added, so a caller that counts from 0 has
// to add the 1 first.
inline std::string PeriodsFileLineWrong(std::string_view file, std::size_t line) {
    return "line " + std::to_string(line) + " of the periods file " + Quoted(file) +
           " is not a positive period with '.' as decimal point";
}
// Gives the line's number and the limit but not its text, which could be of any length.
inline std::string PeriodsFileLineTooLong(std::string_view file, std::size_t line, std::size_t longest) {
    return "line " + std::to_string(line) + " of the periods file " + Quoted(file) + " is longer than " +
           std::to_string(longest) + " bytes: it cannot be a period";
}
inline std::string PeriodsFileEmpty(std::string_view file) {
    return "the periods file " + Quoted(file) + " lists no period";
}
inline std::string PeriodsFileTooLong(std::string_view file, std::uint64_t most) {
    return "the periods file " + Quoted(file) + " lists more than " + std::to_string(most) + " periods";
}
// what is a noun without its article, such as DataFile or FileList below: "cannot read the file
// list 'names.txt': " and then the reason.
inline std::string CannotRead(std::string_view what, std::string_view file, std::string_view reason) {
    return "cannot read the " + std::string(what) + " " + Quoted(file) + ": " + std::string(reason);
}
inline std::string CannotWriteOutput(std::string_view file, std::string_view reason) {
    return "cannot write the output file " + Quoted(file) + ": " + std::string(reason);
}
inline constexpr std::string_view MakesNoNewFiles = "its file system makes no new files";
// A clause, not a whole message: its "it" is the output file, which the text before it must have
// named, as CannotWriteOutput does ahead of its reason. The inner reason goes in parentheses, a
// place that MakesNoNewFiles is worded to fit.
inline std::string FolderTakesNoFile(std::string_view folder, std::string_view reason) {
    return "no file can be made beside it in its folder " + Quoted(folder) + " (" + std::string(reason) + ")";
}
inline std::string OutputNamesAFolder(std::string_view file) {
    return "the output file " + Quoted(file) + " names a folder: give the name of a file";
}
// Shows both names because one file can be spelled in two ways: "./a.txt" as the output and
// "a.txt" as the input.
inline std::string OutputIsInput(std::string_view file, std::string_view what, std::string_view input) {
    return "the output file " + Quoted(file) + " is the " + std::string(what) + " " + Quoted(input) +
           ": it would be replaced";
}
// Standard input has no name to quote, so this names only the role it is read in, with the same
// nouns as OutputIsInput.
inline std::string OutputIsStandardInput(std::string_view file, std::string_view what) {
    return "the output file " + Quoted(file) + " is the standard input, read as the " + std::string(what) +
           ": it would be replaced";
}
inline std::string CannotWriteStandardOutput(std::string_view reason) {
    return "cannot write to standard output: " + std::string(reason);
}
// PATH_MAX counts the NUL that ends a path, hence the 1 taken off: where it is 4096, the longest
// name has 4095 bytes. The name is identified by its number, as it is too long to print.
inline std::string ListNameTooLong(std::string_view list, std::size_t number) {
    return "name " + std::to_string(number) + " of the file list " + Quoted(list) + " is longer than " +
           std::to_string(PATH_MAX - 1) + " bytes, the longest path there can be";
}
// Says "line" where its neighbours say "name", because the list was being split at line ends when
// the NUL turned up.
inline std::string ListNameHoldsNul(std::string_view list, std::size_t number) {
    return "line " + std::to_string(number) + " of the file list " + Quoted(list) +
           " holds a NUL byte: a list of NUL-separated names needs --null";
}
inline std::string ListNameEmpty(std::string_view list, std::size_t number) {
    return "name " + std::to_string(number) + " of the file list " + Quoted(list) + " is empty";
}
// bounds is a ready phrase that must read on after "from", such as "1 to 10". The rule is on the
// magnitude, so a negative period is not wrong for its sign alone.
inline std::string CentralPeriodOutOfBounds(std::string_view value, std::string_view bounds) {
    return "the central period must not be zero and its magnitude must be from " + std::string(bounds) +
           ", not " + Quoted(value);
}
inline std::string ScanPeriodsOutOfBounds(std::string_view value, std::string_view bounds) {
    return "the periods of --scan must be from " + std::string(bounds) + ": " + Quoted(value);
}
inline std::string PeriodsFileLineOutOfBounds(std::string_view file, std::size_t line,
                                              std::string_view bounds) {
    return "line " + std::to_string(line) + " of the periods file " + Quoted(file) +
           " is not a period from " + std::string(bounds);
}
// Names the separator because the same text can be right under one and wrong under another: '0.5'
// is refused when ',' is in force.
inline std::string CentralPeriodNotANumber(std::string_view value, char decimalSeparator) {
    return "the central period " + Quoted(value) + " is not a number written with the decimal separator " +
           Quoted(std::string(1, decimalSeparator));
}
inline std::string SkipNegative(std::string_view value) {
    return "--skip needs 0 lines or more, not " + Quoted(value);
}
inline std::string SkipNotWhole(std::string_view value) {
    return "--skip needs a whole number of lines, not " + Quoted(value);
}
// With ',' in both roles, "1,5" could be one number or two fields. Conflicts asks for this check
// only once the separator is settled.
inline std::string DelimiterIsDecimalSeparator(char delimiter) {
    return "the delimiter cannot be " + Quoted(std::string(1, delimiter)) + ", the decimal separator";
}
// A digit as the delimiter, for one, would cut the numbers themselves: '5' would split 152.
inline std::string DelimiterInNumbers(char delimiter) {
    return "the delimiter cannot be " + Quoted(std::string(1, delimiter)) + ": numbers hold it";
}
// Does not show the character, unlike the two above: a line end inside the quotes would break the
// message in two.
inline constexpr std::string_view DelimiterEndsLines = "the delimiter cannot be a line end";
// After a usage error's one line, in place of the whole usage text.
inline constexpr std::string_view TryHelp = "Try 'zeltrovan-batch --help' for more information.";
inline constexpr std::string_view StandardInputClosed = "standard input is closed";
inline constexpr std::string_view DataFile = "data file";
inline constexpr std::string_view FileList = "file list";
inline constexpr std::string_view PeriodsFile = "periods file";
// An argument of no characters, as a shell passes for a quoted variable that is empty; it is
// refused at its place in the command line, before the checks of Conflicts.
inline constexpr std::string_view EmptyFileName = "the data file name is empty";
inline constexpr std::string_view EmptyListName = "the name of the file list is empty";
inline constexpr std::string_view EmptyOutputName = "the name of the output file is empty";
inline constexpr std::string_view EmptyPeriodsName = "the name of the periods file is empty";
// Conflicts gives this when there is neither a file name nor --files-from. The text for a list
// without names is separate, as that shows only when the list is read.
inline constexpr std::string_view NoFileNamed = "no data file named";
inline constexpr std::string_view NoFileInList = "the file list names no data file";
inline constexpr std::string_view DelimiterWithoutFields = "--delimiter needs --fields: it separates fields";
inline constexpr std::string_view TwoScans = "--scan and --scan-periods cannot be given together";
// The common frame of the three texts below, so that they differ only in the reason.
// "component(s)" lets one wording serve any count, 0 and 1 included.
inline std::string PrewhiteningStopped(std::size_t found, std::string_view why) {
    return "prewhitening stopped after " + std::to_string(found) + " component(s): " + std::string(why);
}
// The 0.01 here and the 4 in the S/N text are part of the wording: if the stopping rule changes,
// these do not change with it.
inline std::string PrewhiteningStoppedByFap(std::size_t found) {
    return PrewhiteningStopped(found, "the next peak's false-alarm probability was 0.01 or more");
}
inline std::string PrewhiteningStoppedBySnr(std::size_t found) {
    return PrewhiteningStopped(found, "the next peak's S/N was below 4");
}
inline std::string PrewhiteningStoppedUnsettled(std::size_t found) {
    return PrewhiteningStopped(found, "the refit without the unsettled one did not converge either");
}
// A note rather than a failure: the component stays in the results with the values the grid gave
// it, so its row is still there to read.
inline std::string ComponentNotConverged(std::size_t component) {
    return "the least-squares refit of component " + std::to_string(component) +
           " did not converge; it is kept at its grid frequency and amplitude";
}
// Offers both ways out that Conflicts accepts: a period given, or the one method that may fold
// without it.
inline constexpr std::string_view FoldNeedsPeriod =
    "--stage fold needs a period: --period T, or --method lomb-scargle to fold at its best period";
inline constexpr std::string_view TermsNeedLombScargle = "--terms needs --method lomb-scargle";
// "above 1" matches Conflicts, which reads a missing --terms as 1: --terms 1 goes with --detrend,
// --terms 2 does not.
inline constexpr std::string_view TermsWithBaseline =
    "--detrend, --segments and --epoch fit one sine a component: they cannot be given with --terms above 1";
inline constexpr std::string_view FapForOneTerm =
    "fap: Baluev's false-alarm probability holds for one term only (--bootstrap gives fap_bootstrap)";
inline constexpr std::string_view FitNotConverged = "the least-squares refit did not converge";
inline std::string UnknownMethod(std::string_view value) {
    return "unknown method " + Quoted(value) + ": derivative, lomb-scargle, bls, pdm or ce";
}
// Three forms are described: plain auto, auto:S:Q, and auto:S:Q:L, where L sets how many of the
// longest periods fit in the span of the times.
inline std::string AutoScanNotTwoNumbers(std::string_view value) {
    return "--scan " + Quoted(value) +
           " is not auto or auto:S:Q with S samples per peak and Nyquist factor Q, both positive, or "
           "auto:S:Q:L "
           "with the longest period L spans";
}
// Every line the program writes of its own starts with its name.
inline constexpr std::string_view LinePrefix = "zeltrovan-batch: ";

// After M5 at the first data line, when that line reads with the other separator.
// A number as the output writes it, with the fewest digits that read back to it.
inline std::string ShortestText(double value) {
    std::array<char, ShortestDigitsRoom> text{};
    // The string takes exactly the count PutShortestDigits returns, so the buffer needs no ending
    // NUL, and it copies the characters before the buffer goes out of scope.
    return std::string(text.data(), PutShortestDigits(text.data(), value));
}
// The grid comes from each file's own times, so the same command line can suit one file and fail
// for another; the periods shown are those this file would have got.
inline std::string AutoGridOutOfBounds(double shortest, double longest, std::string_view bounds) {
    return "the automatic grid of this file would take periods from " + ShortestText(shortest) + " to " +
           ShortestText(longest) + ", beyond the " + std::string(bounds) +
           " every scan keeps to: give --scan auto:S:Q other factors, or --scan FROM:TO:COUNT";
}
// The cycles are the span divided by the shortest period. 2^50 is about 1.13e15, so times that
// span 1000 reach it at a period near 8.9e-13. A smaller Q lowers the highest frequency and so
// lengthens that period.
inline std::string AutoGridTooManyTurns(double shortest, double span) {
    return "the automatic grid of this file would go down to a period of " + ShortestText(shortest) +
           ", more than 2^50 cycles over the times' span of " + ShortestText(span) +
           ", which the scan cannot place: give --scan auto:S:Q a smaller Nyquist factor Q, or --scan "
           "FROM:TO:COUNT";
}
inline std::string CannotUseJournal(std::string_view path, std::string_view reason) {
    return "cannot keep the rows for --resume in " + Quoted(path) + ": " + std::string(reason);
}
inline constexpr std::string_view JournalInUse = "another run is resuming the same output file";
// Conflicts gives this unless there is both a summary and an output file. "--output -" is standard
// output and counts as no file, so it is refused here too.
inline constexpr std::string_view ResumeWithoutOutput =
    "--resume needs a summary written to a file: give --output FILE and more than one file or --summary";
// The same condition as for --resume, which Conflicts tests first: with both options given and no
// output file, the user sees the --resume text.
inline constexpr std::string_view CatalogueWithoutOutput =
    "--format sqlite needs a summary written to a database: give --output FILE and more than one file or "
    "--summary";
inline std::string CannotWriteCatalogue(std::string_view file, std::string_view reason) {
    return "cannot write the catalogue " + Quoted(file) + ": " + std::string(reason);
}
// A constant, so it can be printed without asking for memory at the moment there is none to be
// had.
inline constexpr std::string_view OutOfMemory =
    "out of memory: the work needs more memory than the process may use (see ulimit -v and --jobs)";
// What one reader takes from a stream is gone for the next, so a second "-" would find nothing
// left. The text below covers the other clash, between the list and a data file.
inline constexpr std::string_view StandardInputAsTwoFiles =
    "standard input (-) is read once: it can be only one of the data files";
inline constexpr std::string_view StandardInputTwice =
    "standard input cannot give both the file list (--files-from -) and a data file (-)";

// Fixed columns end lines at a carriage return by default, so a file with line feeds alone looks
// like a single long line.
inline constexpr std::string_view LineFeedHint =
    "the first line holds a line feed: lines that end in a line feed alone are read with "
    "--line-ends any";

inline constexpr std::string_view LineTooLongHint =
    "a line of the file is longer than 64 MiB, which no row of fields is: it was not read (the file "
    "may hold no line ends where --fields looks for them, or not be text)";

// The two cases need different advice: UTF-16 text has to be converted as a whole, while a UTF-8
// file only has to lose the three bytes that stand before its first number.
inline std::string ByteOrderMarkHint(bool utf16) {
    return utf16
               ? "the file is UTF-16 text (it begins with a byte-order mark): save it as 8-bit text, such as "
                 "UTF-8 without a byte-order mark"
               : "the file begins with a UTF-8 byte-order mark (bytes EF BB BF), which the first line "
                 "does not convert with: save the file without it";
}

// The character appears twice, once to explain and once in the option to type; the quotes around
// the second also keep a shell from reading it as anything special.
inline std::string OtherSeparatorHint(char otherSeparator) {
    return "the first data line reads with '" + std::string(1, otherSeparator) +
           "' as decimal separator: try --decimal-separator '" + std::string(1, otherSeparator) + "'";
}

// The Lomb–Scargle and the sampling window over times that never change.
inline constexpr std::string_view TimesSorted =
    "the times were not in order: the points were sorted by time (equal times in file order)";

// delimiter: the byte that seems to separate the line's fields, 0 for blanks and tabs.
inline std::string FixedColumnsCutNumber(bool timeField, char delimiter) {
    // For the time field and ',' the whole text ends "for fields separated by ',' try --fields 1,2
    // --delimiter ','". It starts as a std::string so that the parts can be added in turn.
    std::string text = timeField ? "the time" : "the value";
    text += " field of the first data line ends inside a number: the positions may cut it; for "
            "fields separated by ";
    // Blanks and tabs need no --delimiter, so 0 leaves it out. Where it is suggested, --fields
    // stands beside it, because Conflicts refuses --delimiter alone.
    text += delimiter == 0 ? "blanks try --fields 1,2"
                           : "'" + std::string(1, delimiter) + "' try --fields 1,2 --delimiter '" +
                                 std::string(1, delimiter) + "'";
    return text;
}

// Equal times span nothing, so no trial period could be told from another, however many points
// there are.
inline constexpr std::string_view OneTimeOnly =
    "every time is the same: a periodogram needs two distinct times";

} // namespace zeltrovan::batch::texts

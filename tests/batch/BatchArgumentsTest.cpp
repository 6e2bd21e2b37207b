/*
 * Checks how a command line becomes batch options and what a wrong one prints. Accepted lines go
 * through ParseOptions, which calls the parser with a chosen default separator and hands back the
 * options for inspection. Refused lines, help and version go through RunBatch with two string
 * streams, so the exit code and the complete text of both outputs are compared. The tests share no
 * state, only the two helpers that build the messages about the central period. Limits are often
 * held from both sides: the last accepted value in an options test, the first refused one in the
 * table of usage errors.
 */
#include "batch/BatchOptions.h"
#include "batch/BatchTexts.h"
#include "batch/RunBatch.h"
#include "model/ProgramVersion.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zeltrovan::batch {
namespace {

// Parses a line that is expected to be valid. The separator argument plays the part of the
// locale's, so a test can take a comma locale without touching the process. The options are
// returned by copy because the parsed result is local.
TBatchOptions ParseOptions(std::vector<std::string_view> args, char defaultSeparator = '.') {
    TParsedCommandLine parsed = ParseBatchArguments(args, defaultSeparator);
    if (const auto* error = std::get_if<TUsageError>(&parsed)) {
        // Not fatal, since gtest's fatal assertions need a function returning void. The parser's
        // own problem text goes into the log, and the caller carries on with default options.
        ADD_FAILURE() << "usage error: " << error->Problem;
    }
    const auto* options = std::get_if<TBatchOptions>(&parsed);
    // The result may hold something other than options, and then get_if gives null. Default
    // options stand in for it, so the caller's checks compare values instead of reading through a
    // null pointer.
    return options != nullptr ? *options : TBatchOptions{};
}

// One file name and nothing else, under a comma locale. The numbers are compared as strings
// because the options hold the text of the boxes, not converted values.
TEST(BatchArguments, DefaultsAreTheWindowsBoxTexts) {
    const TBatchOptions options = ParseOptions({"data.txt"}, ',');
    EXPECT_EQ(options.Boxes.Edit3, "1");
    EXPECT_EQ(options.Boxes.Edit4, "9");
    EXPECT_EQ(options.Boxes.Edit5, "11");
    EXPECT_EQ(options.Boxes.Edit6, "18");
    EXPECT_EQ(options.Boxes.Edit7, "0");
    // The central period's default is written with the separator in force.
    EXPECT_EQ(options.Edit1, "1,00");
    EXPECT_EQ(options.DecimalSeparator, ',');
    EXPECT_EQ(options.Stage, TBatchStage::Spectrum);
    EXPECT_EQ(options.Files, std::vector<std::string>{"data.txt"});
    // Naming a single file does not ask for a summary; the run options test below shows what does.
    EXPECT_FALSE(options.Summary);
    EXPECT_EQ(options.Format, TTextFormat::Tsv);
    // One check for five settings that must be unset. If it fails, the log does not say which one
    // was set, so look at each in turn.
    EXPECT_FALSE(options.Fields || options.Scan || options.ScanPeriodsFile || options.Slice ||
                 options.OutputFile);
}

// Both spellings of an option must give equal results. The separate form takes the whole next
// argument as the value, so the -1 after --func-to is not read as an option. The joined form takes
// what follows the equals sign, so --time-from= 2 keeps its leading blank and gives " 2".
TEST(BatchArguments, BothOptionFormsReachTheirBoxesUnchanged) {
    // Values are box texts: kept byte for byte, even when they look like options.
    const TBatchOptions separate = ParseOptions({"--time-from", " 2", "--time-to", "eol", "--func-from", "$B",
                                                 "--func-to", "-1", "--skip", " $1F", "--period", "4,5",
                                                 "--decimal-separator", ",", "--stage", "offset", "f.txt"});
    const TBatchOptions joined =
        ParseOptions({"--time-from= 2", "--time-to=eol", "--func-from=$B", "--func-to=-1", "--skip= $1F",
                      "--period=4,5", "--decimal-separator=,", "--stage=offset", "f.txt"});
    // In both lines --period 4,5 stands before --decimal-separator and the default separator is
    // the point. The period can therefore be judged only once the whole line is read; checked on
    // the spot, 4,5 would be refused as 1,0 is in the usage cases.
    for (const TBatchOptions& options : {separate, joined}) {
        EXPECT_EQ(options.Boxes.Edit3, " 2");
        EXPECT_EQ(options.Boxes.Edit4, "eol");
        EXPECT_EQ(options.Boxes.Edit5, "$B");
        EXPECT_EQ(options.Boxes.Edit6, "-1");
        // The --skip text passes the whole number check that refuses 1e3, yet it is stored as
        // typed, with its blank and dollar sign.
        EXPECT_EQ(options.Boxes.Edit7, " $1F");
        EXPECT_EQ(options.Edit1, "4,5");
        EXPECT_EQ(options.DecimalSeparator, ',');
        EXPECT_EQ(options.Stage, TBatchStage::Offset);
        EXPECT_EQ(options.Files, std::vector<std::string>{"f.txt"});
    }
}

// An empty text is a legal value for these boxes in both forms, unlike for --period, where it is a
// usage error. Of the two --stage options, one in each form, the later wins. After the double dash
// even the name of a known option is a file.
TEST(BatchArguments, EmptyValuesLaterRepeatsAndFileAfterDoubleDash) {
    const TBatchOptions options = ParseOptions(
        {"--func-from=", "--stage", "import", "--stage=sigma", "--time-to", "", "--", "--time-from"});
    EXPECT_EQ(options.Boxes.Edit5, "");
    EXPECT_EQ(options.Boxes.Edit4, "");
    EXPECT_EQ(options.Stage, TBatchStage::Sigma);
    EXPECT_EQ(options.Files, std::vector<std::string>{"--time-from"});
}

TEST(BatchArguments, EveryStageName) {
    // The names are matched exactly, including case: Spectrum with a capital is an unknown stage
    // in the usage cases. A new stage name needs a row here.
    const std::pair<std::string_view, TBatchStage> stages[] = {
        {"import", TBatchStage::Import},     {"derivative", TBatchStage::Derivative},
        {"sigma", TBatchStage::Sigma},       {"offset", TBatchStage::Offset},
        {"spectrum", TBatchStage::Spectrum},
    };
    for (const auto& [name, stage] : stages) {
        EXPECT_EQ(ParseOptions({"--stage", name, "f"}).Stage, stage) << name;
    }
}

// Files and options may be mixed: a.txt stands before the options and b.txt between them, and the
// files keep their order. The second half tries the smaller rules one at a time, among them the
// outermost values still accepted.
TEST(BatchArguments, ManyFilesAndTheRunOptions) {
    const TBatchOptions options = ParseOptions({"a.txt", "--jobs", "3", "--fields=2,5", "--delimiter", ";",
                                                "b.txt", "--format=json", "--output", "out.json", "--slice",
                                                "1/4", "--files-from", "-", "--scan", "0.5:50:1000"});
    EXPECT_EQ(options.Files, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_TRUE(options.Summary);
    EXPECT_EQ(options.Jobs, 3u);
    // Fatal, as are the checks of Slice and Scan below, because the lines after it reach through
    // the arrow, which needs a value to be there.
    ASSERT_TRUE(options.Fields);
    EXPECT_EQ(options.Fields->TimeField, 2);
    EXPECT_EQ(options.Fields->ValueField, 5);
    EXPECT_EQ(options.Fields->Delimiter, ';');
    EXPECT_EQ(options.Format, TTextFormat::JsonLines);
    EXPECT_EQ(options.OutputFile, "out.json");
    ASSERT_TRUE(options.Slice);
    EXPECT_EQ(options.Slice->First, 1u);
    // For 1/4 the part is 1 and the number of parts 4. Parts count from 0, so 3/4 is the last one
    // and 4/4 is refused.
    EXPECT_EQ(options.Slice->Count, 4u);
    // The dash is accepted for the list because no data file here is a dash as well; both together
    // are a usage error, as they would share standard input.
    EXPECT_EQ(options.FilesFrom, "-");
    ASSERT_TRUE(options.Scan);
    EXPECT_EQ(options.Scan->From, 0.5);
    EXPECT_EQ(options.Scan->To, 50.0);
    EXPECT_EQ(options.Scan->Count, 1000u);

    // One file is a summary only when asked; a list always is one. Fields default to blanks.
    EXPECT_TRUE(ParseOptions({"--summary", "a"}).Summary);
    // No data file is named on this line. A list is enough to satisfy the check that otherwise
    // reports that none was named.
    EXPECT_TRUE(ParseOptions({"--files-from", "list"}).Summary);
    EXPECT_FALSE(ParseOptions({"--files-from", "list"}).NullSeparated);
    // The short form stands before --files-from and the long one on the next line after it, so the
    // order of the two options does not matter.
    EXPECT_TRUE(ParseOptions({"-0", "--files-from", "list"}).NullSeparated);
    EXPECT_TRUE(ParseOptions({"--files-from", "list", "--null"}).NullSeparated);
    // The window takes a negative central period.
    const TBatchOptions negative = ParseOptions({"--period", "-1e150", "--skip", "0", "a"});
    // The largest magnitude accepted, with a minus sign: the limit of 1e150 is inclusive, and
    // -1.1e150 is refused. The leading minus does not turn the value into an option.
    EXPECT_EQ(negative.Edit1, "-1e150");
    EXPECT_EQ(negative.Boxes.Edit7, "0");
    const TBatchOptions blanks = ParseOptions({"--fields", "1,2", "--format", "csv", "a"});
    EXPECT_FALSE(blanks.Summary);
    // The zero character means that no delimiter was given. It cannot clash with a given one,
    // because an empty --delimiter is refused rather than stored.
    EXPECT_EQ(blanks.Fields->Delimiter, '\0');
    EXPECT_EQ(blanks.Format, TTextFormat::Csv);
    EXPECT_EQ(ParseOptions({"--scan-periods", "p.txt", "a"}).ScanPeriodsFile, "p.txt");
    // The largest count allowed; 10000001 is among the usage errors.
    EXPECT_EQ(ParseOptions({"--scan", "1:2:10000000", "a"}).Scan->Count, 10000000u);
}

// Each of T, F and E a number or a header's name; '.' for delimited data whatever the locale
// unless --decimal-separator says otherwise, and the default period written to match.
TEST(BatchArguments, FieldsByNameAndTheirDecimalSeparator) {
    // A field given by name leaves its number at 1 for the time, 2 for the value and 0 for the
    // error. In 3,PDCSAP_FLUX the time becomes 3 with an empty name, while the value stays 2 and
    // carries the name. An error field asked for by name thus also has number 0, so code that
    // wants to know whether there is one must look at the name too.
    const struct {
        std::vector<std::string_view> Args;
        std::int32_t Time;
        std::int32_t Value;
        std::int32_t Error;
        TFieldNames Names;
    } cases[] = {
        {{"--fields", "time,flux,flux_err", "f"}, 1, 2, 0, {"time", "flux", "flux_err"}},
        {{"--fields", "3,PDCSAP_FLUX", "f"}, 3, 2, 0, {"", "PDCSAP_FLUX", ""}},
        {{"--fields", "1,2,e", "f"}, 1, 2, 0, {"", "", "e"}},
        {{"--fields", "2,1,4", "f"}, 2, 1, 4, {"", "", ""}},
    };
    for (const auto& c : cases) {
        const TBatchOptions options = ParseOptions(c.Args);
        // Fatal because of the arrows below; it ends the whole test, so the rows after a failing
        // one are not tried.
        ASSERT_TRUE(options.Fields);
        EXPECT_EQ(options.Fields->TimeField, c.Time) << c.Args[1];
        EXPECT_EQ(options.Fields->ValueField, c.Value) << c.Args[1];
        EXPECT_EQ(options.Fields->ErrorField, c.Error) << c.Args[1];
        EXPECT_EQ(options.FieldNames, c.Names) << c.Args[1];
        EXPECT_EQ(options.Missing, TMissingRows::Skip);
    }
    // The option --missing may come before the --fields it belongs to.
    EXPECT_EQ(ParseOptions({"--missing", "stop", "--fields", "1,2", "f"}).Missing, TMissingRows::Stop);

    // Under a comma locale: '.' with --fields, so that ',' may separate the fields.
    const TBatchOptions comma = ParseOptions({"--fields", "t,v", "--delimiter", ",", "f"}, ',');
    // The comma passed in as the default is overridden by --fields alone. Were it kept, this line
    // would be refused, since the delimiter cannot be the decimal separator.
    EXPECT_EQ(comma.DecimalSeparator, '.');
    // The default period is written after the separator is settled; written earlier it would read
    // 1,00 and no longer be a number under the point.
    EXPECT_EQ(comma.Edit1, "1.00");
    // The opposite case: an explicit separator beats the point that --fields brings. No delimiter
    // is given here, so the comma is free for the numbers.
    const TBatchOptions told = ParseOptions({"--fields", "t,v", "--decimal-separator", ",", "f"}, '.');
    EXPECT_EQ(told.DecimalSeparator, ',');
    EXPECT_EQ(told.Edit1, "1,00");
    EXPECT_EQ(ParseOptions({"--decimal-separator", ",", "--period", "2,5", "f"}).Edit1, "2,5");
    // Without --fields the default passed in stays in force.
    EXPECT_EQ(ParseOptions({"f"}, ',').DecimalSeparator, ',');
}

// A refused command line and the middle part of its message. The arguments are views of string
// literals, which outlive the table; the problem is an owned string because some rows build theirs
// by joining pieces.
struct TUsageCase {
    std::vector<std::string_view> Args;
    std::string Problem;
};

// Rows append the period in quotes exactly as typed, so -0.0 is reported as -0.0 and not as 0. The
// same text covers 1e999, which is too large for a double: it counts as out of range, not as a
// malformed number.
const std::string CentralPeriod =
    "the central period must not be zero and its magnitude must be from 1e-150 to 1e150, not ";

// For the text 1,0 and the point this gives: the central period '1,0' is not a number written with
// the decimal separator '.'. The separator shown must be the one in force, which need not be the
// default passed to RunBatch.
std::string NotANumber(const std::string& period, char separator) {
    return "the central period '" + period + "' is not a number written with the decimal separator '" +
           separator + "'";
}

TEST(BatchUsageErrors, ExitTwoWithTheProblemAndWhereTheHelpIsOnStderr) {
    // Most rows hold one mistake, and some settle which message wins. --help=1 has no data file
    // either, but the faulty option is reported. The delimiter '.' is called the decimal separator
    // when it is one, and a character that numbers hold when the separator is a comma. The
    // Cyrillic letter is refused because it takes two bytes in UTF-8. Fold without --period is
    // refused although the period has a default, so that default does not count as a given period.
    const TUsageCase cases[] = {
        {{}, "no data file named"},
        {{"--stage", "sigma"}, "no data file named"},
        {{""}, "the data file name is empty"},
        {{"--bogus", "f"}, "unknown option '--bogus'"},
        {{"--bogus=1", "f"}, "unknown option '--bogus'"},
        {{"-p", "4", "f"}, "unknown option '-p'"},
        {{"--Period", "4", "f"}, "unknown option '--Period'"},
        {{"f", "--period"}, "option '--period' needs a value"},
        {{"--stage", "all", "f"}, "unknown stage 'all'"},
        {{"--stage=Spectrum", "f"}, "unknown stage 'Spectrum'"},
        {{"--decimal-separator", ",,", "f"}, "the decimal separator must be one character, not ',,'"},
        {{"--decimal-separator=", "f"}, "the decimal separator must be one character, not ''"},
        {{"--decimal-separator", "\xD0\x96", "f"},
         "the decimal separator must be one character, not '\xD0\x96'"},
        {{"--scan", "5:1:10", "f"}, "the first period of --scan must be smaller than the last: '5:1:10'"},
        {{"--scan", "2:2:10", "f"}, "the first period of --scan must be smaller than the last: '2:2:10'"},
        {{"--scan", "0:1:10", "f"},
         "the periods of --scan must be positive numbers with '.' as decimal point: '0:1:10'"},
        {{"--scan", "-1:1:10", "f"},
         "the periods of --scan must be positive numbers with '.' as decimal point: '-1:1:10'"},
        {{"--scan", "0,5:1:10", "f"},
         "the periods of --scan must be positive numbers with '.' as decimal point: '0,5:1:10'"},
        {{"--scan", "1:inf:10", "f"},
         "the periods of --scan must be positive numbers with '.' as decimal point: '1:inf:10'"},
        {{"--scan", "1:2:0", "f"},
         "the number of periods of --scan must be a whole number from 1 to 10000000, not '0'"},
        {{"--scan", "1:2:10000001", "f"},
         "the number of periods of --scan must be a whole number from 1 to 10000000, not '10000001'"},
        {{"--scan", "1:2:1.5", "f"},
         "the number of periods of --scan must be a whole number from 1 to 10000000, not '1.5'"},
        {{"--scan", "1:2", "f"}, "--scan needs FROM:TO:COUNT, three values separated by colons, not '1:2'"},
        {{"--scan", "1:2:3:4", "f"},
         "--scan needs FROM:TO:COUNT, three values separated by colons, not '1:2:3:4'"},
        {{"--fields", "0,2", "f"},
         "--fields needs two field numbers T,F, three T,F,E or four T,F,E,B counted from 1, not '0,2'"},
        {{"--fields", "1", "f"},
         "--fields needs two field numbers T,F, three T,F,E or four T,F,E,B counted from 1, not '1'"},
        {{"--fields", "1,", "f"},
         "--fields needs two field numbers T,F, three T,F,E or four T,F,E,B counted from 1, not '1,'"},
        {{"--fields", ",2", "f"},
         "--fields needs two field numbers T,F, three T,F,E or four T,F,E,B counted from 1, not ',2'"},
        {{"--fields", "1,2,3,4,5", "f"},
         "--fields needs two field numbers T,F, three T,F,E or four T,F,E,B counted from 1, not '1,2,3,4,5'"},
        {{"--fields", "1,2,0", "f"},
         "--fields needs two field numbers T,F, three T,F,E or four T,F,E,B counted from 1, not '1,2,0'"},
        {{"--fields", "1,-2", "f"},
         "--fields needs two field numbers T,F, three T,F,E or four T,F,E,B counted from 1, not '1,-2'"},
        {{"--fields", "1,+", "f"},
         "--fields needs two field numbers T,F, three T,F,E or four T,F,E,B counted from 1, not '1,+'"},
        {{"--fields", "t,,e", "f"},
         "--fields needs two field numbers T,F, three T,F,E or four T,F,E,B counted from 1, not 't,,e'"},
        {{"--fields", "1,2", "--missing", "keep", "f"}, "--missing takes skip or stop, not 'keep'"},
        {{"--fields", "1,2", "--delimiter", ";;", "f"}, "the delimiter must be one byte, not ';;'"},
        {{"--fields", "1,2", "--delimiter=", "f"}, "the delimiter must be one byte, not ''"},
        {{"--delimiter", ",", "f"}, "--delimiter needs --fields: it separates fields"},
        {{"--scan", "1:2:3", "--scan-periods", "p", "f"},
         "--scan and --scan-periods cannot be given together"},
        {{"--jobs", "0", "f"}, "--jobs needs a whole number from 1 to 4096, not '0'"},
        {{"--jobs", "many", "f"}, "--jobs needs a whole number from 1 to 4096, not 'many'"},
        {{"--slice", "4/4", "f"}, "--slice needs K/N with whole numbers 0 <= K < N, not '4/4'"},
        {{"--slice", "0/0", "f"}, "--slice needs K/N with whole numbers 0 <= K < N, not '0/0'"},
        {{"--slice", "1", "f"}, "--slice needs K/N with whole numbers 0 <= K < N, not '1'"},
        {{"--format", "xml", "f"}, "the format must be tsv, csv or json, not 'xml'"},
        {{"--summary=yes", "f"}, "option '--summary' takes no value"},
        {{"--output=", "f"}, "the name of the output file is empty"},
        {{"--files-from="}, "the name of the file list is empty"},
        {{"--help=1"}, "option '--help' takes no value"},
        {{"--version=", "f"}, "option '--version' takes no value"},
        {{"-0=1", "--files-from", "l"}, "option '-0' takes no value"},
        // Values that every file's chain would fail on, refused before any file is read.
        {{"--period", "0", "f"}, CentralPeriod + "'0'"},
        {{"--period", "-0.0", "f"}, CentralPeriod + "'-0.0'"},
        {{"--decimal-separator", ",", "--period", "0,0", "f"}, CentralPeriod + "'0,0'"},
        {{"--period", "1e300", "f"}, CentralPeriod + "'1e300'"},
        {{"--period", "-1.1e150", "f"}, CentralPeriod + "'-1.1e150'"},
        {{"--period", "9e-151", "f"}, CentralPeriod + "'9e-151'"},
        {{"--period", "1e999", "f"}, CentralPeriod + "'1e999'"},
        {{"--scan", "1e-300:1e300:100", "f"},
         "the periods of --scan must be from 1e-150 to 1e150: '1e-300:1e300:100'"},
        {{"--scan", "1:2e150:100", "f"}, "the periods of --scan must be from 1e-150 to 1e150: '1:2e150:100'"},
        {{"--skip", "1e3", "f"}, "--skip needs a whole number of lines, not '1e3'"},
        {{"--skip", "5.0", "f"}, "--skip needs a whole number of lines, not '5.0'"},
        {{"--skip", "99999999999", "f"}, "--skip needs a whole number of lines, not '99999999999'"},
        {{"--skip", "-1", "f"}, "--skip needs 0 lines or more, not '-1'"},
        {{"--period", "nan", "f"}, NotANumber("nan", '.')},
        {{"--period", "inf", "f"}, NotANumber("inf", '.')},
        {{"--period", "0x10", "f"}, NotANumber("0x10", '.')},
        {{"--period", "", "f"}, NotANumber("", '.')},
        {{"--period", "1,0", "f"}, NotANumber("1,0", '.')},
        {{"--decimal-separator", ",", "--period", "1.0", "f"}, NotANumber("1.0", ',')},
        {{"--fields", "1,2", "--delimiter", ".", "f"}, "the delimiter cannot be '.', the decimal separator"},
        {{"--decimal-separator", ",", "--fields", "1,2", "--delimiter", ".", "f"},
         "the delimiter cannot be '.': numbers hold it"},
        {{"--fields", "1,2", "--delimiter", ",", "--decimal-separator", ",", "f"},
         "the delimiter cannot be ',', the decimal separator"},
        {{"--fields", "1,2", "--delimiter", "7", "f"}, "the delimiter cannot be '7': numbers hold it"},
        {{"--fields", "1,2", "--delimiter", "-", "f"}, "the delimiter cannot be '-': numbers hold it"},
        {{"--fields", "1,2", "--delimiter", "e", "f"}, "the delimiter cannot be 'e': numbers hold it"},
        {{"--fields", "1,2", "--delimiter", "\n", "f"}, "the delimiter cannot be a line end"},
        {{"--fields", "1,2", "--delimiter", "\r", "f"}, "the delimiter cannot be a line end"},
        {{"--files-from", "-", "a", "-"},
         "standard input cannot give both the file list (--files-from -) and a data file (-)"},
        {{"--line-ends", "LF", "f"}, "the line ends must be cr or any, not 'LF'"},
        {{"--digits", "15", "f"}, "the digits must be shortest or 17, not '15'"},
        {{"--method", "lomb-scargle", "--terms", "0", "f"},
         "--terms needs a whole number from 1 to 10, not '0'"},
        {{"--method", "lomb-scargle", "--terms", "11", "f"},
         "--terms needs a whole number from 1 to 10, not '11'"},
        {{"--terms", "2", "f"}, "--terms needs --method lomb-scargle"},
        {{"--stage", "fold", "f"},
         "--stage fold needs a period: --period T, or --method lomb-scargle to fold at its best period"},
        {{"--terms", "1", "--method", "derivative", "f"}, "--terms needs --method lomb-scargle"},
        {{"--method", "lomb-scargle", "--terms", "2", "--detrend", "1", "f"},
         "--detrend, --segments and --epoch fit one sine a component: they cannot be given with --terms "
         "above 1"},
        {{"--method", "lomb-scargle", "--segments", "0.5", "--terms", "3", "f"},
         "--detrend, --segments and --epoch fit one sine a component: they cannot be given with --terms "
         "above 1"},
        {{"--method", "lomb-scargle", "--terms", "2", "--epoch", "mean", "f"},
         "--detrend, --segments and --epoch fit one sine a component: they cannot be given with --terms "
         "above 1"},
    };
    for (const TUsageCase& c : cases) {
        // New streams for each row, so that one row's text cannot leak into the next comparison.
        std::ostringstream out;
        std::ostringstream err;
        // The checks in this loop are not fatal, so one run reports all the rows that differ. The
        // problem text names the row.
        EXPECT_EQ(RunBatch(c.Args, '.', out, err), 2) << c.Problem;
        // Results go to standard output, so a script reading them must not find an error message
        // there.
        EXPECT_EQ(out.str(), "") << c.Problem;
        // The whole text is compared, not searched for the problem. A second message, or a missing
        // line end, fails the row.
        EXPECT_EQ(err.str(),
                  "zeltrovan-batch: " + c.Problem + "\nTry 'zeltrovan-batch --help' for more information.\n");
    }
}

TEST(BatchUsageErrors, HelpInOptionPlacePrintsTheUsageOnStdout) {
    // Help takes effect where it is met: the unknown --bogus after it causes no error, and neither
    // a preceding file nor a preceding stage option prevents it. The line with only --help shows
    // that no data file is needed.
    const std::vector<std::vector<std::string_view>> commandLines = {
        {"--help"}, {"-h"}, {"f.txt", "--help"}, {"--stage", "import", "--help", "--bogus"}};
    for (const auto& args : commandLines) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunBatch(args, '.', out, err), 0);
        // Compared with the function that supplies the usage, so its wording can change without
        // touching this test.
        EXPECT_EQ(out.str(), BatchUsage());
        EXPECT_EQ(err.str(), "");
    }
}

TEST(BatchUsageErrors, VersionPrintsTheNameAndVersionOnStdout) {
    // As with help, --version works after a file name and before an unknown option.
    const std::vector<std::vector<std::string_view>> commandLines = {
        {"--version"}, {"-V"}, {"f.txt", "--version", "--bogus"}};
    for (const auto& args : commandLines) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunBatch(args, '.', out, err), 0);
        // Built from the program's constants, so a new version number needs no change here; only
        // the layout of the line is fixed.
        EXPECT_EQ(out.str(),
                  "zeltrovan-batch (" + std::string(ProgramName) + ") " + std::string(ProgramVersion) + "\n");
        // An empty version would be missing from both sides of the comparison above and pass it,
        // so it is checked on its own.
        EXPECT_FALSE(ProgramVersion.empty());
        EXPECT_EQ(err.str(), "");
    }
}

} // namespace
} // namespace zeltrovan::batch

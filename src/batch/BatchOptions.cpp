/*
 * Turns the command line into one result: a filled-in run, a request that ended the parsing, or
 * the first problem found. The loop finds an option's row in the table, whose handler stores the
 * value in the shared TParseState, and collects the other arguments as file names. Checks that
 * involve several options wait for Conflicts, which runs once after the loop because options may
 * come in any order. Conflicts also fills in values that depend on others, so its steps must keep
 * their order.
 */
#include "batch/BatchOptions.h"

#include "batch/BatchOptionTable.h"
#include "batch/BatchTexts.h"
#include "batch/BoxSearchStep.h"
#include "batch/MultibandStep.h"
#include "batch/OptionChecks.h"
#include "numtext/NumberText.h"

#include <algorithm>
#include <cmath>

namespace zeltrovan::batch {

namespace {

// The checks that need the whole command line.
std::string Conflicts(TParseState& state) {
    TBatchOptions& options = state.Options;
    // Delimited data is written with '.' whatever the locale of the one who reads it.
    if (options.Fields && !state.SeparatorGiven) {
        options.DecimalSeparator = '.';
    }
    if (!options.PeriodGiven) {
        options.Edit1 = DefaultEdit1;
        // Needs the final separator, so it follows the --fields rule above: with ',' in force the
        // default's '.' becomes ','. A period that was given stays as typed.
        std::ranges::replace(options.Edit1, '.', options.DecimalSeparator);
    }
    if (state.Delimiter) {
        if (!options.Fields) {
            return std::string(texts::DelimiterWithoutFields);
        }
        // Compared with the separator in force, not the one at the time --delimiter was read; only
        // a delimiter that passes reaches Fields.
        if (std::string problem = DelimiterProblem(*state.Delimiter, options.DecimalSeparator);
            !problem.empty()) {
            return problem;
        }
        options.Fields->Delimiter = *state.Delimiter;
    }
    // The decimal separator may come after these on the command line.
    if (std::string problem =
            CentralPeriodProblem(options.Edit1, options.DecimalSeparator, options.PeriodGiven);
        !problem.empty()) {
        return problem;
    }
    if (std::string problem = SkipProblem(options.Boxes.Edit7); !problem.empty()) {
        return problem;
    }
    // Counts the sources of trial periods: none or one passes, two or three are refused.
    if ((options.Scan ? 1 : 0) + (options.ScanPeriodsFile ? 1 : 0) + (options.AutoScan ? 1 : 0) > 1) {
        return std::string(texts::TwoScans);
    }
    if (std::string problem = SearchOptionsProblem(options); !problem.empty()) {
        return problem;
    }
    if (std::string problem = MultibandProblem(options); !problem.empty()) {
        return problem;
    }
    // Only Lomb–Scargle goes on without --period, as it can fold at its own best period.
    if (options.Stage == TBatchStage::Fold && !options.PeriodGiven &&
        options.Method != TBatchMethod::LombScargle) {
        return std::string(texts::FoldNeedsPeriod);
    }
    if (options.Terms && options.Method != TBatchMethod::LombScargle) {
        return std::string(texts::TermsNeedLombScargle);
    }
    // The baseline and the moved phases are fitted for single sines only, as yet.
    if (options.Terms.value_or(1) > 1 &&
        (options.Detrend > 0 || options.SegmentGap || options.Epoch != 0 || options.EpochAtMean)) {
        return std::string(texts::TermsWithBaseline);
    }
    if (options.Files.empty() && !options.FilesFrom) {
        return std::string(texts::NoFileNamed);
    }
    // An absent FilesFrom compares unequal to "-", so this needs no check of its own.
    if (options.FilesFrom == "-" && std::ranges::count(options.Files, "-") != 0) {
        return std::string(texts::StandardInputTwice);
    }
    // Must come before toFile, which reads Summary. A list makes a summary even when it names a
    // single file.
    if (options.Files.size() > 1 || options.FilesFrom) {
        options.Summary = true;
    }
    const bool toFile = options.Summary && options.OutputFile && *options.OutputFile != "-";
    if (options.Resume && !toFile) {
        return std::string(texts::ResumeWithoutOutput);
    }
    if (options.Catalogue && !toFile) {
        return std::string(texts::CatalogueWithoutOutput);
    }
    return {};
}

} // namespace

std::optional<double> PositivePeriod(std::string_view text) {
    const TParsed<double> parsed = ParsePlainDecimal(text);
    // Refuses "0" and "-2" as well as text that does not parse; an infinity would pass the test
    // above zero, hence isfinite.
    if (!parsed || !std::isfinite(parsed.Value) || !(parsed.Value > 0)) {
        return std::nullopt;
    }
    return parsed.Value;
}

TParsedCommandLine ParseBatchArguments(std::span<const std::string_view> args, char defaultSeparator) {
    TParseState state;
    TBatchOptions& options = state.Options;
    options.DecimalSeparator = defaultSeparator;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is too short to be an option and falls through to the file names, where it
        // means standard input.
        if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            const std::size_t equals = arg.find('=');
            // Cut at the first '=': "--scan=1:2:3" gives equals 6 and the name "--scan". Without
            // '=', npos makes the name the whole argument.
            const std::string_view name = arg.substr(0, equals);
            const TOptionRow* const row = FindOption(name);
            if (row == nullptr) {
                return TUsageError{texts::UnknownOption(name)};
            }
            std::string_view value;
            if (row->Kind == TValueKind::None) {
                if (equals != std::string_view::npos) {
                    return TUsageError{texts::OptionTakesNoValue(name)};
                }
            } else if (equals != std::string_view::npos) {
                // "--name=" hands on an empty value, which is not the same as a missing one: the
                // handler judges it.
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // Taken whatever it looks like: a box may hold "-1" or "--".
                value = args[++i];
            } else {
                return TUsageError{texts::OptionNeedsValue(name)};
            }
            std::string problem = TakeOption(state, *row, value);
            if (!problem.empty()) {
                return TUsageError{std::move(problem)};
            }
            // Returns before Conflicts, so --help works with no file named; a problem in an
            // earlier argument is still reported first.
            if (state.Ended) {
                return std::move(*state.Ended);
            }
            continue;
        }
        if (arg.empty()) {
            return TUsageError{std::string(texts::EmptyFileName)};
        }
        options.Files.emplace_back(arg);
    }
    std::string problem = Conflicts(state);
    if (!problem.empty()) {
        return TUsageError{std::move(problem)};
    }
    // options is a reference, so without the move the whole structure would be copied into the
    // variant.
    return std::move(options);
}

std::string BatchUsage() {
    return std::string(texts::UsageStart) + OptionHelp() + std::string(texts::UsageEnd);
}

} // namespace zeltrovan::batch

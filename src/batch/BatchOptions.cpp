#include "batch/BatchOptions.h"

#include "batch/BatchTexts.h"
#include "batch/OptionChecks.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace zeltrovan::batch {

namespace {

constexpr std::array<std::pair<std::string_view, TBatchStage>, 5> StageNames{{
    {"import", TBatchStage::Import},
    {"derivative", TBatchStage::Derivative},
    {"sigma", TBatchStage::Sigma},
    {"offset", TBatchStage::Offset},
    {"spectrum", TBatchStage::Spectrum},
}};

constexpr std::array<std::pair<std::string_view, TTextFormat>, 3> FormatNames{{
    {"tsv", TTextFormat::Tsv},
    {"csv", TTextFormat::Csv},
    {"json", TTextFormat::JsonLines},
}};

template <class TValue, std::size_t N>
std::optional<TValue> Named(const std::array<std::pair<std::string_view, TValue>, N>& table,
                            std::string_view name) {
    for (const auto& [entryName, value] : table) {
        if (entryName == name) {
            return value;
        }
    }
    return std::nullopt;
}

// The whole text as a decimal number in [least, most], or nullopt.
template <class TNumber>
std::optional<TNumber> WholeNumber(std::string_view text, TNumber least, TNumber most) {
    TNumber value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < least || value > most) {
        return std::nullopt;
    }
    return value;
}

// The whole text as a finite positive number with '.' as the decimal point, or nullopt.
std::optional<double> PositiveNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || !(value > 0)) {
        return std::nullopt;
    }
    return value;
}

// The pieces of text between the separators; exactly `count` of them, or nullopt.
template <std::size_t Count>
std::optional<std::array<std::string_view, Count>> Split(std::string_view text, char separator) {
    std::array<std::string_view, Count> pieces;
    for (std::size_t i = 0; i + 1 < Count; ++i) {
        const std::size_t end = text.find(separator);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        pieces[i] = text.substr(0, end);
        text.remove_prefix(end + 1);
    }
    if (text.find(separator) != std::string_view::npos) {
        return std::nullopt;
    }
    pieces[Count - 1] = text;
    return pieces;
}

// The text option name stands for, or nullptr when it names no box.
std::string* BoxNamed(TBatchOptions& options, std::string_view name) {
    const std::array<std::pair<std::string_view, std::string*>, 6> boxes{{
        {"--time-from", &options.Boxes.Edit3},
        {"--time-to", &options.Boxes.Edit4},
        {"--func-from", &options.Boxes.Edit5},
        {"--func-to", &options.Boxes.Edit6},
        {"--skip", &options.Boxes.Edit7},
        {"--period", &options.Edit1},
    }};
    for (const auto& [boxName, box] : boxes) {
        if (boxName == name) {
            return box;
        }
    }
    return nullptr;
}

constexpr std::array<std::string_view, 11> ValueOptions = {
    "--decimal-separator", "--stage",  "--jobs",   "--files-from", "--fields",
    "--delimiter",         "--format", "--output", "--slice",      "--scan",
    "--scan-periods",
};

// The options that take no value; --help and --version end the parsing where they stand.
bool* FlagNamed(TBatchOptions& options, std::string_view name) {
    const std::array<std::pair<std::string_view, bool*>, 3> flags{{
        {"--summary", &options.Summary},
        {"--null", &options.NullSeparated},
        {"-0", &options.NullSeparated},
    }};
    for (const auto& [flagName, flag] : flags) {
        if (flagName == name) {
            return flag;
        }
    }
    return nullptr;
}

bool IsOption(TBatchOptions& options, std::string_view name) {
    for (const std::string_view known : ValueOptions) {
        if (known == name) {
            return true;
        }
    }
    return FlagNamed(options, name) != nullptr || BoxNamed(options, name) != nullptr;
}

std::optional<TScanRange> ScanRange(std::string_view value, std::string& problem) {
    const auto pieces = Split<3>(value, ':');
    if (!pieces) {
        problem = texts::ScanNotThreeValues(value);
        return std::nullopt;
    }
    const std::optional<double> from = PositiveNumber((*pieces)[0]);
    const std::optional<double> to = PositiveNumber((*pieces)[1]);
    if (!from || !to) {
        problem = texts::ScanPeriodNotPositive(value);
        return std::nullopt;
    }
    if (!PeriodWithinBounds(*from) || !PeriodWithinBounds(*to)) {
        problem = texts::ScanPeriodsOutOfBounds(value, PeriodBoundsText);
        return std::nullopt;
    }
    if (!(*from < *to)) {
        problem = texts::ScanFromNotBelowTo(value);
        return std::nullopt;
    }
    const auto count = WholeNumber<std::uint32_t>((*pieces)[2], 1, LargestScanCount);
    if (!count) {
        problem = texts::ScanCountOutOfRange((*pieces)[2]);
        return std::nullopt;
    }
    return TScanRange{*from, *to, *count};
}

std::optional<TDelimitedFields> FieldNumbers(std::string_view value) {
    const auto pieces = Split<2>(value, ',');
    if (!pieces) {
        return std::nullopt;
    }
    constexpr std::int32_t Most = std::numeric_limits<std::int32_t>::max();
    const auto time = WholeNumber<std::int32_t>((*pieces)[0], 1, Most);
    const auto field = WholeNumber<std::int32_t>((*pieces)[1], 1, Most);
    if (!time || !field) {
        return std::nullopt;
    }
    TDelimitedFields fields;
    fields.TimeField = *time;
    fields.ValueField = *field;
    return fields;
}

std::optional<TSlice> SliceOf(std::string_view value) {
    const auto pieces = Split<2>(value, '/');
    if (!pieces) {
        return std::nullopt;
    }
    const auto count = WholeNumber<std::uint32_t>((*pieces)[1], 1, std::numeric_limits<std::uint32_t>::max());
    if (!count) {
        return std::nullopt;
    }
    const auto first = WholeNumber<std::uint32_t>((*pieces)[0], 0, *count - 1);
    if (!first) {
        return std::nullopt;
    }
    return TSlice{*first, *count};
}

struct TParseState {
    TBatchOptions Options;
    std::optional<char> Delimiter;
};

// Stores value into the known option name; returns the problem, or an empty text when it was
// taken.
std::string TakeOption(TParseState& state, std::string_view name, std::string_view value) {
    TBatchOptions& options = state.Options;
    std::string problem;
    if (name == "--decimal-separator") {
        if (value.size() != 1) {
            return texts::SeparatorNotOneCharacter(value);
        }
        options.DecimalSeparator = value.front();
    } else if (name == "--stage") {
        const std::optional<TBatchStage> stage = Named(StageNames, value);
        if (!stage) {
            return texts::UnknownStage(value);
        }
        options.Stage = *stage;
    } else if (name == "--format") {
        const std::optional<TTextFormat> format = Named(FormatNames, value);
        if (!format) {
            return texts::UnknownFormat(value);
        }
        options.Format = *format;
    } else if (name == "--jobs") {
        const auto jobs = WholeNumber<unsigned>(value, 1, 4096);
        if (!jobs) {
            return texts::JobsNotANumber(value);
        }
        options.Jobs = *jobs;
    } else if (name == "--files-from") {
        if (value.empty()) {
            return std::string(texts::EmptyListName);
        }
        options.FilesFrom = value;
    } else if (name == "--fields") {
        options.Fields = FieldNumbers(value);
        if (!options.Fields) {
            return texts::FieldsNotTwoNumbers(value);
        }
    } else if (name == "--delimiter") {
        if (value.size() != 1) {
            return texts::DelimiterNotOneByte(value);
        }
        state.Delimiter = value.front();
    } else if (name == "--output") {
        if (value.empty()) {
            return std::string(texts::EmptyOutputName);
        }
        options.OutputFile = value;
    } else if (name == "--slice") {
        options.Slice = SliceOf(value);
        if (!options.Slice) {
            return texts::SliceNotKOfN(value);
        }
    } else if (name == "--scan") {
        options.Scan = ScanRange(value, problem);
    } else if (name == "--scan-periods") {
        if (value.empty()) {
            return std::string(texts::EmptyPeriodsName);
        }
        options.ScanPeriodsFile = value;
    } else {
        *BoxNamed(options, name) = value;
    }
    return problem;
}

// The checks that need the whole command line.
std::string Conflicts(TParseState& state) {
    TBatchOptions& options = state.Options;
    if (state.Delimiter) {
        if (!options.Fields) {
            return std::string(texts::DelimiterWithoutFields);
        }
        if (std::string problem = DelimiterProblem(*state.Delimiter, options.DecimalSeparator);
            !problem.empty()) {
            return problem;
        }
        options.Fields->Delimiter = *state.Delimiter;
    }
    // The decimal separator may come after these on the command line.
    if (std::string problem = CentralPeriodProblem(options.Edit1, options.DecimalSeparator);
        !problem.empty()) {
        return problem;
    }
    if (std::string problem = SkipProblem(options.Boxes.Edit7); !problem.empty()) {
        return problem;
    }
    if (options.Scan && options.ScanPeriodsFile) {
        return std::string(texts::TwoScans);
    }
    if (options.Files.empty() && !options.FilesFrom) {
        return std::string(texts::NoFileNamed);
    }
    if (options.Files.size() > 1 || options.FilesFrom) {
        options.Summary = true;
    }
    return {};
}

} // namespace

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
        if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            const std::size_t equals = arg.find('=');
            const std::string_view name = arg.substr(0, equals);
            const bool help = name == "--help" || name == "-h";
            if (help || name == "--version" || name == "-V") {
                if (equals != std::string_view::npos) {
                    return TUsageError{texts::OptionTakesNoValue(name)};
                }
                return help ? TParsedCommandLine{THelpRequest{}} : TParsedCommandLine{TVersionRequest{}};
            }
            if (!IsOption(options, name)) {
                return TUsageError{texts::UnknownOption(name)};
            }
            if (bool* flag = FlagNamed(options, name)) {
                if (equals != std::string_view::npos) {
                    return TUsageError{texts::OptionTakesNoValue(name)};
                }
                *flag = true;
                continue;
            }
            std::string_view value;
            if (equals != std::string_view::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // Taken whatever it looks like: a box may hold "-1" or "--".
                value = args[++i];
            } else {
                return TUsageError{texts::OptionNeedsValue(name)};
            }
            std::string problem = TakeOption(state, name, value);
            if (!problem.empty()) {
                return TUsageError{std::move(problem)};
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
    return std::move(options);
}

} // namespace zeltrovan::batch

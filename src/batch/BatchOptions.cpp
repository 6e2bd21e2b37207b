#include "batch/BatchOptions.h"

#include "batch/BatchTexts.h"

#include <array>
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

std::optional<TBatchStage> StageNamed(std::string_view name) {
    for (const auto& [stageName, stage] : StageNames) {
        if (stageName == name) {
            return stage;
        }
    }
    return std::nullopt;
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

bool IsOption(TBatchOptions& options, std::string_view name) {
    return name == "--decimal-separator" || name == "--stage" || BoxNamed(options, name) != nullptr;
}

// Stores value into the known option name; returns the problem, or an empty text when it was
// taken.
std::string TakeOption(TBatchOptions& options, std::string_view name, std::string_view value) {
    if (name == "--decimal-separator") {
        if (value.size() != 1) {
            return texts::SeparatorNotOneCharacter(value);
        }
        options.DecimalSeparator = value.front();
    } else if (name == "--stage") {
        const std::optional<TBatchStage> stage = StageNamed(value);
        if (!stage) {
            return texts::UnknownStage(value);
        }
        options.Stage = *stage;
    } else {
        *BoxNamed(options, name) = value;
    }
    return {};
}

} // namespace

TParsedCommandLine ParseBatchArguments(std::span<const std::string_view> args, char defaultSeparator) {
    TBatchOptions options;
    options.DecimalSeparator = defaultSeparator;
    bool haveFile = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            if (arg == "--help") {
                return THelpRequest{};
            }
            const std::size_t equals = arg.find('=');
            const std::string_view name = arg.substr(0, equals);
            if (!IsOption(options, name)) {
                return TUsageError{texts::UnknownOption(name)};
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
            std::string problem = TakeOption(options, name, value);
            if (!problem.empty()) {
                return TUsageError{std::move(problem)};
            }
            continue;
        }
        if (haveFile) {
            return TUsageError{texts::MoreThanOneFile(options.FileName, arg)};
        }
        if (arg.empty()) {
            return TUsageError{std::string(texts::EmptyFileName)};
        }
        options.FileName = arg;
        haveFile = true;
    }
    if (!haveFile) {
        return TUsageError{std::string(texts::NoFileNamed)};
    }
    return options;
}

} // namespace zeltrovan::batch

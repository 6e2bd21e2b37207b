#pragma once

#include "import/ImportBoxes.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace zeltrovan::batch {

// The chain's steps in the order of the window's buttons; a run stops after the named one.
enum class TBatchStage : std::uint8_t { Import, Derivative, Sigma, Offset, Spectrum };

// A command line that asks for a chain run. The box texts are kept exactly as typed: the
// actions check them with the window's own messages.
struct TBatchOptions {
    TImportBoxes Boxes;
    std::string Edit1 = "1.00"; // central period
    char DecimalSeparator = '.';
    TBatchStage Stage = TBatchStage::Spectrum;
    std::string FileName;
};

struct THelpRequest {};

// What is wrong with the command line, without the usage text.
struct TUsageError {
    std::string Problem;
};

using TParsedCommandLine = std::variant<TBatchOptions, THelpRequest, TUsageError>;

// args are the arguments after the program's name. Options take their value as the next
// argument or after '='; "--" ends the options. defaultSeparator is used unless
// --decimal-separator gives one.
TParsedCommandLine ParseBatchArguments(std::span<const std::string_view> args, char defaultSeparator);

} // namespace zeltrovan::batch

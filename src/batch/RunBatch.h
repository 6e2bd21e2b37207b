#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace zeltrovan::batch {

// The command-line companion of the window: reads the data file named in args (the arguments
// after the program's name) and runs the window's actions in the order of their buttons, up to
// the stage asked for. The series that stage produced goes to out; every message box text,
// and the description of a failure, goes to err. defaultSeparator is the decimal separator
// used unless the command line names one.
//
// Returns 0 when the stage completed, 1 when a step stopped with its message, 2 for a
// command-line error (0 for --help, whose text goes to out) and 3 for a failure (the points
// not written included).
int RunBatch(std::span<const std::string_view> args, char defaultSeparator, std::ostream& out,
             std::ostream& err);

} // namespace zeltrovan::batch

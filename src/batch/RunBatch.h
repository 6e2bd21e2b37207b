#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace zeltrovan::batch {

// What the process is connected to besides out and err.
struct TBatchConsole {
    int In = -1;                // the descriptor "--files-from -" reads; -1 when standard input is closed
    bool ErrIsTerminal = false; // a progress bar is drawn on err
};

// The command-line companion of the window: reads the data files named in args (the
// arguments after the program's name) and runs the window's actions in the order of their
// buttons, up to the stage asked for. With one file the series that stage produced goes to
// out (or the --output file); with many a row a file. Every message box text of a single file,
// and the description of a failure, goes to err. defaultSeparator is the decimal separator
// used unless the command line names one.
//
// Returns 0 when the stage completed, 1 when a step stopped with its message, 2 for a
// command-line error (0 for --help and --version, whose text goes to out), 3 for a failure
// (the points not written included) and 4 when the stage completed after a reading that
// stopped at M4 or M5. A run of many files returns the largest of the files' statuses.
int RunBatch(std::span<const std::string_view> args, char defaultSeparator, std::ostream& out,
             std::ostream& err, const TBatchConsole& console = {});

} // namespace zeltrovan::batch

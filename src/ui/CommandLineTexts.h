#pragma once

#include <string_view>

// What zeltrovan prints on a terminal, in English as the command-line tools do: its help, and
// the line that says how to start the window where no display can be reached.
namespace zeltrovan::ui::texts {

inline constexpr std::string_view CommandLineHelp =
    "Usage: zeltrovan [FILE]\n"
    "Opens the window, with Russian texts, for finding periodic components in a measured\n"
    "time series: read a fixed-column data file, take its derivative, remove outliers and\n"
    "its mean, and scan 21 trial periods around a central period.\n"
    "\n"
    "FILE is offered by the first open dialog; nothing is read at start.\n"
    "Qt's own options (-platform, -style, ...) are taken too.\n"
    "Without a display, start it under a virtual one: xvfb-run -a zeltrovan\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n"
    "\n"
    "zeltrovan-batch runs the same chain from the command line. See zeltrovan(1).\n";

// Followed by the program as it was started, then a line end.
inline constexpr std::string_view NoDisplayStart = "zeltrovan: no display could be reached";
inline constexpr std::string_view NoDisplayAdvice =
    "; start the window under a virtual display: xvfb-run -a ";

} // namespace zeltrovan::ui::texts

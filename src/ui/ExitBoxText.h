#pragma once

#include <string>
#include <string_view>

namespace zeltrovan::ui {

// Who may be named in the exit box; an empty field is not shown.
struct TExitContacts {
    std::string_view Author = {};
    std::string_view Email = {};
    std::string_view WebAddress = {};
};

// The contacts the program was configured with (CMake cache variables ZELTROVAN_AUTHOR_NAME,
// ZELTROVAN_AUTHOR_EMAIL, ZELTROVAN_WEB_ADDRESS, empty by default).
TExitContacts ConfiguredExitContacts();

// The exit box: its heading, each contact that is given, and the program's name and version,
// one to a line, the lines parted by "\n\r" as every message is.
std::string ExitBoxText(const TExitContacts& contacts);

} // namespace zeltrovan::ui

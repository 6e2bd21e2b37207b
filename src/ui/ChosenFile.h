#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace zeltrovan::ui {

// A confirmed file dialog's path as the window takes it: the file is named by its bare name,
// relative to its folder, which becomes the process's current directory. A path with trailing
// slashes names the folder before them (which then fails to open as the folder it is rather
// than as no name at all); a path without a name (the root) is taken whole, in no folder.
struct TChosenFile {
    std::string Name;
    std::filesystem::path Folder; // empty: the current directory stays
};

TChosenFile SplitChosenPath(std::filesystem::path chosen);

// Makes the chosen file's folder current, also where it is longer than the system's path
// limit. Returns the system's reason when it cannot be entered; the directory then stays
// where it was.
std::error_code EnterChosenFolder(const TChosenFile& chosen);

} // namespace zeltrovan::ui

/*
 * Splits a dialog's path into a bare name and a folder, then makes that folder current. Splitting
 * works on the text alone; entering tries the plain call first and goes through a descriptor only
 * when the system finds the path too long.
 */
#include "ui/ChosenFile.h"

#include "import/LongPath.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zeltrovan::ui {

namespace {

// A folder too long for the system's path limit is entered one part at a time.
std::error_code EnterLongFolder(const std::filesystem::path& folder) {
    // O_PATH needs no read permission on the folder itself, and the descriptor serves only for
    // fchdir.
    const int descriptor = OpenPath(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return {errno, std::system_category()};
    }
    const int entered = ::fchdir(descriptor);
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(descriptor);
    return entered == 0 ? std::error_code() : std::error_code(error, std::system_category());
}

} // namespace

TChosenFile SplitChosenPath(std::filesystem::path chosen) {
    // "/data/run/" has no file name, so it becomes "/data/run", giving the name "run" in "/data".
    // The root has no relative path, which ends the loop.
    while (!chosen.has_filename() && chosen.has_relative_path()) {
        chosen = chosen.parent_path();
    }
    if (!chosen.has_filename()) {
        return {chosen.string(), {}};
    }
    return {chosen.filename().string(), chosen.parent_path()};
}

std::error_code EnterChosenFolder(const TChosenFile& chosen) {
    std::error_code error;
    if (!chosen.Folder.empty()) {
        std::filesystem::current_path(chosen.Folder, error);
    }
    if (error == std::errc::filename_too_long) {
        error = EnterLongFolder(chosen.Folder);
    }
    return error;
}

} // namespace zeltrovan::ui

#pragma once

#include <filesystem>
#include <system_error>

namespace zeltrovan {

// A confirmed file dialog leaves the process's current directory at the chosen file's folder,
// and the program then names the file by its bare name. A bare path leaves the directory as
// it is. Returns the system's reason when the folder cannot be entered; the directory then
// stays where it was.
std::error_code EnterFolderOf(const std::filesystem::path& chosen);

} // namespace zeltrovan

/*
 * Moves the process into a file's folder, using the overload that reports failure through an error
 * code instead of throwing.
 */
#include "model/ChosenFile.h"

namespace zeltrovan {

std::error_code EnterFolderOf(const std::filesystem::path& chosen) {
    std::error_code error;
    const std::filesystem::path folder = chosen.parent_path();
    if (!folder.empty()) {
        std::filesystem::current_path(folder, error);
    }
    return error;
}

} // namespace zeltrovan

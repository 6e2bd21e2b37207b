/*
 * Estimates the memory one file needs from the largest file's size, and limits the number of files
 * run at once to what fits.
 */
#include "batch/BatchMemory.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zeltrovan::batch {

std::uint64_t FileChainBytes(const std::vector<std::string>& files) {
    std::uint64_t largest = 0;
    for (const std::string& file : files) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        if (!error) {
            // A file whose size cannot be had is left out of the maximum.
            largest = std::max<std::uint64_t>(largest, size);
        }
    }
    return 8 * largest;
}

unsigned DefaultJobs(unsigned cpus, std::uint64_t usable, std::uint64_t perFile) noexcept {
    if (perFile == 0) {
        return std::max(cpus, 1u);
    }
    // With 8 CPUs, 1000 bytes usable and 300 a file, 3 files run.
    return static_cast<unsigned>(std::clamp<std::uint64_t>(usable / perFile, 1, std::max(cpus, 1u)));
}

} // namespace zeltrovan::batch

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeltrovan::batch {

// Bytes one file's chain takes for its series and reading, from the largest of the files'
// sizes: about 8 times a file's bytes (measured 128 MB for 10^6 lines of 19 bytes).
std::uint64_t FileChainBytes(const std::vector<std::string>& files);

// Files in flight by default: the CPUs, fewer where that many files' needs would not fit in
// the usable memory, at least 1.
unsigned DefaultJobs(unsigned cpus, std::uint64_t usable, std::uint64_t perFile) noexcept;

} // namespace zeltrovan::batch

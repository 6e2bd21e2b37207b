#pragma once

#include "batch/BatchOptions.h"

#include <cstddef>
#include <cstdint>

namespace zeltrovan::batch {

// Bytes one file's wide scan of `periods` periods takes at its peak, besides the file's series
// and its reading, for the method and the run the options ask for: a row's components
// (--summary with --method, --bootstrap or --components) scan the residuals too. The process
// keeps some 40 MB besides (the transform kernel's table, the program), which counts only for
// scans of under some 10^6 periods.
std::uint64_t ScanBytes(const TBatchOptions& options, std::size_t periods) noexcept;

} // namespace zeltrovan::batch

#pragma once

#include "analysis/WideScan.h"
#include "batch/BatchOptions.h"

#include <istream>
#include <string>
#include <vector>

namespace zeltrovan::batch {

// The data files of a run: the named ones, then those of the list, then the slice of them.
// Problem is set (and Files empty) when the list cannot be read or names nothing.
struct TDataFiles {
    std::vector<std::string> Files;
    std::string Problem;
};
TDataFiles DataFiles(const TBatchOptions& options, std::istream& standardInput);

// The wide scan's periods, when the options ask for one. Problem is set when the periods file
// cannot be read or holds anything but positive periods, one a line (blank lines allowed).
struct TScanPeriods {
    std::optional<TWidePeriods> Periods;
    std::string Problem;
};
TScanPeriods ScanPeriods(const TBatchOptions& options);

} // namespace zeltrovan::batch

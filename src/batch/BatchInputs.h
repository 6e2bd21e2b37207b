#pragma once

#include "batch/BatchOptions.h"
#include "model/TrialGrid.h"

#include <string>
#include <vector>

namespace zeltrovan::batch {

// The data files of a run: the named ones, then those of the list, then the slice of them.
// Problem is set (and Files not to be used) when the list cannot be read, holds a name no
// path can have, or names nothing. standardInput is the descriptor a list "-" is read from,
// or -1 when the standard input is closed.
struct TDataFiles {
    std::vector<std::string> Files;
    std::string Problem;
};
TDataFiles DataFiles(const TBatchOptions& options, int standardInput);

// The longest line a periods file may hold: a period with blanks around it is far shorter.
inline constexpr std::size_t LongestPeriodLine = 4096;

// The grid of --scan or --scan-periods, when the options ask for one. Problem is set when the
// periods file cannot be read or holds anything but positive periods, one a line (blank lines
// allowed), found at the first line that is not one, however long the file.
struct TScanPeriods {
    std::optional<TTrialGrid> Periods;
    std::string Problem;
};
TScanPeriods ScanPeriods(const TBatchOptions& options);

} // namespace zeltrovan::batch

#pragma once

#include "batch/FileChain.h"
#include "batch/TerminalProgress.h"

#include <ostream>
#include <string>
#include <vector>

namespace zeltrovan::batch {

// Runs the chain on every file, `jobs` files at once, each on its own working data, and
// writes one row a file to out in the order of files as soon as the rows before it are
// written. One file's failure is its row and never stops the others. Returns the run's exit
// status: 0 when every file's was 0, otherwise the largest.
int RunSummary(const TChainSettings& settings, const std::vector<std::string>& files, unsigned jobs,
               std::ostream& out, TTerminalProgress& progress);

} // namespace zeltrovan::batch

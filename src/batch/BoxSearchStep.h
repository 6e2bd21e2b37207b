#pragma once

#include "batch/FileChain.h"
#include "model/WorkData.h"

#include <string>

namespace zeltrovan::batch {

// The options of --method bls and pdm that the command line alone settles (an unknown
// objective or bins out of range are the options' own): a duration not shorter than --scan's
// shortest period, the automatic grid without durations (its shortest period comes from them),
// and value bins given to pdm. Empty when none.
std::string SearchOptionsProblem(const TBatchOptions& options);

// The box search of Series1 into Series2 (period and depth, periods ascending), its power in
// result and, when the settings find components, the boxes found (up to --components, each
// among the points outside the earlier ones). Null, with a message, where a duration is not
// shorter than the grid's shortest period.
const TSeries* BoxSearchSpectrum(TWorkData& data, const TChainSettings& settings, TFileResult& result,
                                 TMessageSink& messages);

} // namespace zeltrovan::batch

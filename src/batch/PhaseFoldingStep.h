#pragma once

#include "batch/FileChain.h"
#include "model/WorkData.h"

namespace zeltrovan::batch {

// The phase dispersion (--method pdm) or conditional entropy (--method ce) of Series1 into
// Series2 (period and statistic, periods ascending), the statistic as the result's power, and
// the period of the lowest (the first of equals) as its best, with theta's significance for
// pdm (and its bootstrap with --bootstrap); on the automatic grid without --scan. Returns
// Series2.
const TSeries* PhaseFoldingSpectrum(TWorkData& data, const TChainSettings& settings, TFileResult& result);

} // namespace zeltrovan::batch

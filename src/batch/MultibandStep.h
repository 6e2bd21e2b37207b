#pragma once

#include "batch/FileChain.h"
#include "model/WorkData.h"

#include <string>

namespace zeltrovan::batch {

// What the command line of --method multiband lacks or holds in conflict, and the band field's
// default: the header's band column where --fields names none. Empty when it fits.
std::string MultibandProblem(TBatchOptions& options);

// The band fits as comma lists in the bands' order: names, amplitudes, offsets and points, a
// band left out with its amplitude and offset empty.
struct TBandLists {
    std::string Names, Amplitudes, Offsets, Points;
};
TBandLists BandLists(const TBandsFound& found);

// The multiband periodogram of Series1's bands into Series2 (period and amplitude, periods
// ascending), its power as the result's, its best period (the first of equals) with each band's
// fit there in result.Bands, and a note naming the bands left out for too few points; on the
// automatic grid without --scan. A file of no bands or of more than MostBands stops (nullptr).
const TSeries* MultibandSpectrum(TWorkData& data, const TChainSettings& settings, TFileResult& result,
                                 TMessageSink& messages);

} // namespace zeltrovan::batch

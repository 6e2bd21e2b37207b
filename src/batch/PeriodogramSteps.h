#pragma once

#include "batch/FileChain.h"
#include "model/WorkData.h"

namespace zeltrovan::batch {

// The Lomb–Scargle spectrum of Series1 into Series2 (period and amplitude, periods ascending),
// with its prewhitening in result; returns Series2.
const TSeries* LombScargleSpectrum(TWorkData& data, const TChainSettings& settings, TFileResult& result);

// After the derivative chain's spectrum: the same significance, refit and prewhitening on the
// function values through the derivative method, on the scan's grid (the 21 bars' periods
// without --scan).
void DerivativePeriodogram(TWorkData& data, const TChainSettings& settings, TFileResult& result);

// The spectral window of Series1's times into Series2 (period and window amplitude) on the
// spectrum's grid (the automatic one without --scan); returns Series2.
const TSeries* SamplingWindow(TWorkData& data, const TChainSettings& settings);

} // namespace zeltrovan::batch

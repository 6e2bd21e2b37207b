#pragma once

#include "batch/FileChain.h"
#include "model/WorkData.h"
#include "periodogram/AutoGrid.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace zeltrovan::batch {

// Whether the stage works on the values as read (the window, the Lomb–Scargle), not on the
// derivative chain.
bool WorksOnValues(const TBatchOptions& options);

// 1 / sigma^2 of each point, all times one factor, or empty without an error field. Every use
// of the weights gives the same for weights all scaled alike; the factor is the power of two
// that brings the smallest sigma to [1, 2), so any positive finite sigma has a weight where
// 1 / sigma^2 alone would overflow or vanish, and within those bounds the scaling is exact.
std::vector<double> Weights(const TWorkData& data);

// A series from values on the grid's points: periods ascending.
void FillByPeriod(TSeries& series, const TTrialGrid& grid, std::span<const double> values);

// The grid of --scan auto on the times: the automatic rule (TAutoGridRule), never beyond the
// span for the derivative method.
TTrialGrid AutoScanGrid(const TBatchOptions& options, std::span<const double> times);

// Where the grid comes from the times (--scan auto, and the Lomb–Scargle's and the window's
// grid without --scan): the message naming the memory it would take, when more than the
// process may use, or the periods it would reach, when beyond the bounds every scan keeps to;
// empty otherwise.
std::string AutoGridProblem(const TChainSettings& settings, std::span<const double> times);

// A --block longer than half the series' points: the message, which stops the file; empty
// otherwise.
std::string BlockProblem(const TChainSettings& settings, std::size_t points);

// The Lomb–Scargle spectrum of Series1 into Series2 (period and amplitude, periods ascending),
// its power and, when the settings find components, its prewhitening in result; returns
// Series2.
const TSeries* LombScargleSpectrum(TWorkData& data, const TChainSettings& settings, TFileResult& result);

// After the derivative chain's spectrum, when the settings find components: the same
// significance, refit and prewhitening on the function values through the derivative method,
// on the scan's grid (the 21 bars' periods without --scan).
void DerivativePeriodogram(TWorkData& data, const TChainSettings& settings, TFileResult& result);

// Series1 folded (TFolded) into Series2, phase and value, ordered by phase, and the model at
// each point in result.Model: at --period with the shape of --terms harmonics fitted there
// linearly, or else at the Lomb–Scargle's best period refitted with them (the grid's where the
// refit does not settle). Returns Series2.
const TSeries* FoldedPoints(TWorkData& data, const TChainSettings& settings, TFileResult& result);

// The spectral window of Series1's times into Series2 (period and window amplitude) on the
// spectrum's grid (the automatic one without --scan); returns Series2.
const TSeries* SamplingWindow(TWorkData& data, const TChainSettings& settings);

} // namespace zeltrovan::batch

#pragma once

#include "batch/BatchOptions.h"
#include "import/ReadOptions.h"
#include "model/MessageSink.h"
#include "model/TrialGrid.h"
#include "model/WorkData.h"
#include "periodogram/BoxLeastSquares.h"
#include "periodogram/Multiband.h"
#include "periodogram/Prewhitening.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zeltrovan::batch {

inline constexpr int ExitCompleted = 0;
inline constexpr int ExitStopped = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitFailure = 3;
inline constexpr int ExitPartialReading = 4;

// The status of a run that ended with statuses a and b: the more serious, a failure over a
// usage error (an option that did not fit a file's length) over a stop over a partial reading
// over a completed stage. A usage error of the command line ends a run before any.
constexpr int MoreSerious(int a, int b) {
    const auto rank = [](int status) {
        switch (status) {
        case ExitFailure:
            return 4;
        case ExitUsage:
            return 3;
        case ExitStopped:
            return 2;
        case ExitPartialReading:
            return 1;
        default:
            return 0;
        }
    };
    return rank(a) >= rank(b) ? a : b;
}

// What a file's status counts for in the exit status of a summary: all of it under --strict;
// else a stop or a partial reading (a problem of the data, shown in the file's row) counts as
// completed, so that a scheduler fails a task only for a failure of the run or its options.
constexpr int SummaryStatus(int status, bool strict) {
    return strict || status == ExitFailure || status == ExitUsage ? status : ExitCompleted;
}

// What the chain needs besides the file: the parsed options and the grid of --scan or --scan-periods.
struct TChainSettings {
    const TBatchOptions& Options;
    const TTrialGrid* Grid = nullptr; // the 21 around the central period when null
    // Threads one file's chain may use: its reading, a wide scan and the writing of its points.
    unsigned Threads = 1;
    // Whether the periodogram's components (significance, refit, bootstrap, prewhitening) are
    // found: only a summary row shows them, and only when the options ask for them (--method,
    // --bootstrap, --components). A run that prints the spectrum is spared their scans.
    bool FindComponents = false;
};

// How one file's chain went: its exit status alone and what a summary row shows. Empty
// optionals are steps not reached.
// The multiband periodogram's bands at its best period, in the order they first came; Points
// those the fit used, 0 for a band left out.
struct TBandsFound {
    struct TBand {
        std::string Name;
        TBandFit Fit;
        std::size_t Points = 0;
    };
    std::vector<TBand> Bands;
};

struct TFileResult {
    int Status = ExitCompleted;
    std::optional<TReadEnd> ReadEnd;
    bool OtherSeparatorReads = false;
    std::size_t Points = 0;
    std::uint64_t Skipped = 0; // lines of --fields left out by --missing skip
    std::optional<std::size_t> Removed;
    std::optional<double> DerivMean;
    std::optional<std::pair<double, double>> Best; // period and amplitude
    // The message that stopped the chain (status 1) or the reading (status 4), or the
    // failure's description (status 3).
    std::string Note;
    const TSeries* Produced = nullptr; // the last stage's series, when it completed
    // The Lomb–Scargle's power at each frequency of its spectrum, ascending; empty for the
    // other stages and methods.
    std::vector<double> Power;
    // --stage fold's model at each folded point, in their order.
    std::vector<double> Model;
    // The components, significance and refit when the settings find them (FindComponents) and
    // the spectrum was reached.
    std::optional<TPrewhitening> Periodogram;
    // The boxes of --method bls, the best first, then each among the points outside the others.
    std::vector<TFoundBox> Boxes;
    // The lowest phase-folding statistic of --method pdm or ce, at Best's period.
    std::optional<double> Statistic;
    // Its significance: for pdm, the F-distribution's probability of so low a theta.
    std::optional<double> StatisticFap;
    // And with --bootstrap, the share of permutations of the values whose lowest theta is as low.
    std::optional<double> StatisticBootstrap;
    // --method multiband's bands.
    std::optional<TBandsFound> Bands;
};

// What a failure's note says: its report text, or plain words for a memory failure.
std::string FailureText(const std::exception& failure);

// Runs the window's actions on the data file at path (opened as given, relative to the
// current directory, which is never changed) up to the stage asked for. Failures are caught
// and become status 3 with their report text; messages go to messages as they are shown, and
// the program's own lines about the file (the decimal separator hint) to ownLines. bytes,
// when given, are read in place of the file's, and rows, when given, are the rows of its FITS
// table read (one series of a table of many).
TFileResult RunFileChain(TWorkData& data, const TChainSettings& settings, const std::string& path,
                         TMessageSink& messages, TMessageSink& ownLines, TReadProgress* progress,
                         TByteSource* bytes = nullptr, const std::vector<TRowRun>* rows = nullptr);

// The same chain after the reading, on a function already in Series1 (the Python module's
// arrays): the steps up to the stage asked for, with their statuses, notes and failures as
// RunFileChain gives them; ReadEnd stays empty.
TFileResult RunStepsOnFunction(TWorkData& data, const TChainSettings& settings, TMessageSink& messages);

} // namespace zeltrovan::batch

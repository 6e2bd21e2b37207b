#pragma once

#include "analysis/Actions.h"
#include "import/ImportBoxes.h"
#include "import/ReadOptions.h"
#include "output/TextFormat.h"
#include "periodogram/AutoGrid.h"
#include "periodogram/Bootstrap.h"
#include "periodogram/BoxLeastSquares.h"
#include "periodogram/ConditionalEntropy.h"
#include "periodogram/Multiband.h"
#include "periodogram/PhaseDispersion.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zeltrovan::batch {

// The chain's steps in the order of the window's buttons; a run stops after the named one.
// Window is the spectral window of the sampling on the spectrum's grid instead of a spectrum;
// Fold the points folded at the Lomb–Scargle's best period or at --period, with the model.
enum class TBatchStage : std::uint8_t { Import, Derivative, Sigma, Offset, Spectrum, Window, Fold };

// How the spectrum is found: the window's chain (derivative, three-sigma filter, offset
// removal, the eight-phase scan), the generalized Lomb–Scargle of the values as read, the box
// least-squares search of transits and eclipses in them, or the phase-folding statistics of
// any shape: phase dispersion minimization and conditional entropy.
// Multiband: the multiband periodogram of the points' bands.
enum class TBatchMethod : std::uint8_t { Derivative, LombScargle, Bls, Pdm, Ce, Multiband };

// The most components --components asks prewhitening for.
inline constexpr std::uint64_t LargestComponents = 100;

// COUNT trial periods from From to To, evenly spaced in frequency.
struct TScanRange {
    double From = 0;
    double To = 0;
    std::uint32_t Count = 0;
};

// Every Count-th file of the list, starting at index First (counted from 0).
struct TSlice {
    std::uint32_t First = 0;
    std::uint32_t Count = 1;
};

// The most periods a wide scan takes, from --scan or a periods file.
inline constexpr std::uint32_t LargestScanCount = 10'000'000;

// A period as --scan and a periods file write it: a finite positive number with '.' as the
// decimal point and nothing around it, or nullopt.
std::optional<double> PositivePeriod(std::string_view text);

// A command line that asks for a chain run, as the option table (BatchOptionTable.cpp) fills
// it in. The box texts are kept exactly as typed: the actions check them with the window's
// own messages.
struct TBatchOptions {
    TImportBoxes Boxes;
    std::string Edit1 = DefaultEdit1; // central period
    bool PeriodGiven = false;         // --period named: --stage fold folds at it
    char DecimalSeparator = '.';
    TBatchStage Stage = TBatchStage::Spectrum;
    // The data files named on the command line, in their order.
    std::vector<std::string> Files;
    // A file holding more data file names, one a line; "-" is standard input.
    std::optional<std::string> FilesFrom;
    bool NullSeparated = false; // the list's names end with NUL bytes, not line ends
    // One row a file instead of the points; also whenever more than one file is named.
    bool Summary = false;
    unsigned Jobs = 0; // 0: the CPUs the process may use
    std::optional<TDelimitedFields> Fields;
    TFieldNames FieldNames; // of Fields, found in each file's header
    // Blank lines, comments and rows with a missing time, value or error in --fields; rows
    // whose numbers are not finite in a FITS table.
    TMissingRows Missing = TMissingRows::Skip;
    // A summary row counts the rows left out (column skipped): --fields or --missing given.
    bool CountSkipped = false;
    // The field whose text tells the series of a table of many apart (--group-by): a number
    // or a header name; empty: a file is one series.
    std::string GroupBy;
    std::string Hdu;         // of a FITS file: a number or EXTNAME; empty: the first table
    bool AnyQuality = false; // rows of a nonzero QUALITY are read too
    TTextFormat Format = TTextFormat::Tsv;
    // --format sqlite: the summary rows go into a catalogue database at OutputFile.
    bool Catalogue = false;
    TNumberDigits Digits = TNumberDigits::Shortest;
    // What ends a line in fixed columns; --fields lines end at any line break.
    TLineEnds LineEnds = TLineEnds::CarriageReturn;
    std::optional<std::string> OutputFile;
    // Rows of the files already done by an earlier run into the same output are kept.
    bool Resume = false;
    // A summary exits with the most serious status of its files (--strict), or else with 0
    // unless a file failed (--keep-going, the default): stops and partial readings are rows.
    bool Strict = false;
    std::optional<TSlice> Slice;
    std::optional<TScanRange> Scan;
    std::optional<std::string> ScanPeriodsFile;
    // --scan auto[:S:Q]: the automatic grid from each file's span and sampling.
    std::optional<TAutoGridRule> AutoScan;
    TBatchMethod Method = TBatchMethod::Derivative;
    // Set by --method, --bootstrap or --components: summary rows then carry the peak's
    // significance and refit, one row a component. Without them the rows stay as they were.
    bool Periodogram = false;
    std::uint32_t Bootstrap = 0; // draws; 0: no fap_bootstrap
    std::uint64_t Seed = DefaultBootstrapSeed;
    std::uint32_t Components = 1;
    // Half the band of the S/N's noise, in frequency units; 20 peak widths when not given.
    std::optional<double> SnrWidth;
    // The moving-block bootstrap's block in points, or one from the residuals' runs (auto).
    std::optional<std::size_t> Block;
    bool AutoBlock = false;
    // The time of fit_phase: a number, or the weighted mean time (mean).
    double Epoch = 0;
    bool EpochAtMean = false;
    // The polynomial's degree and the segments' gap fitted with the sines.
    std::uint32_t Detrend = 0;
    std::optional<double> SegmentGap;
    // --durations, --oversample and --objective of --method bls; no durations: the default set.
    TBoxOptions Box;
    // --bins and --covers of --method pdm and ce; BinsPair: --bins gave P,M.
    TPhaseDispersionOptions PhaseDispersion;
    TConditionalEntropyOptions Entropy;
    bool BinsPair = false;
    // --terms: harmonics of the Lomb–Scargle's model; summary rows then carry terms and
    // peak_to_peak.
    std::optional<std::uint32_t> Terms;
    // --terms-base and --terms-band of --method multiband, where either was given.
    std::optional<TMultibandTerms> Multiband;
};

struct THelpRequest {};
struct TVersionRequest {};

// What is wrong with the command line, without the usage text.
struct TUsageError {
    std::string Problem;
};

using TParsedCommandLine = std::variant<TBatchOptions, THelpRequest, TVersionRequest, TUsageError>;

// args are the arguments after the program's name. Options take their value as the next
// argument or after '='; "--" ends the options. defaultSeparator is used unless
// --decimal-separator gives one.
TParsedCommandLine ParseBatchArguments(std::span<const std::string_view> args, char defaultSeparator);

// The text of --help; its option lines come from the option table.
std::string BatchUsage();

} // namespace zeltrovan::batch

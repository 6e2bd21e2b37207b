#pragma once

#include "import/ReadOptions.h"
#include "import/ReadSource.h"
#include "model/MessageSink.h"
#include "model/WorkData.h"

#include <string>
#include <string_view>
#include <vector>

namespace zeltrovan {

// Bytes a FITS file is recognised by.
inline constexpr std::size_t FitsMagicBytes = 9;

// Whether bytes begin as a FITS file does: its first header card is SIMPLE.
constexpr bool StartsAsFits(std::string_view bytes) noexcept {
    return bytes.substr(0, FitsMagicBytes) == "SIMPLE  =";
}

// Reads the table of a FITS file (options.Hdu, or the first table) into Series1 through
// cfitsio: the time from column TIME, the value from PDCSAP_FLUX, SAP_FLUX or FLUX, whichever
// comes first in that order, and its error from that column's _ERR where the table has one;
// options.Fields with options.FieldNames name or number them instead (an error only where
// named). Rows with a nonzero QUALITY are skipped unless options.AnyQuality; rows whose
// time, value or error is not finite are skipped under TMissingRows::Skip and end the reading
// as a bad line (M5) otherwise, as does an error below SmallestError; the order rule and
// AnyOrder act as on lines. What keeps the table from being read (no table, no such HDU or
// column, a column of text, a truncated or corrupt file) is HeaderRefused with its message.
// A file on disk is read where it lies; a compressed or streamed one is taken into memory.
// options.Rows, where given, are the rows read, the others left as if the table lacked them.
TReadSummary ReadFitsTable(TWorkData& data, TReadSource& source, const TReadOptions& options,
                           TMessageSink& messages);

// The rows of one group of a FITS table: its key (the group column's text, or its integer
// in decimal) and its runs of rows.
struct TFitsGroup {
    std::string Key;
    std::vector<TRowRun> Runs;
};

// A FITS table's groups in order of first appearance; Problem, when not empty, is why the
// table cannot be grouped (with the file's name, as ReadFitsTable says it), nothing else set.
struct TFitsGroups {
    std::vector<TFitsGroup> Groups;
    std::string Problem;
};

// Reads the group column groupBy (a name, or a number from 1) of the table ReadFitsTable
// would read, once, in windows of rows, and records each group's runs of rows. The column
// holds integers or text (its trailing blanks dropped). The same caps as a delimited table's
// index hold (MostTableGroups, MostTableRuns). Memory: the keys, the runs and one window.
TFitsGroups IndexFitsGroups(TReadSource& source, const TReadOptions& options, const std::string& groupBy);

} // namespace zeltrovan

#pragma once

#include "import/ReadOptions.h"
#include "import/ReadSource.h"
#include "model/MessageSink.h"
#include "model/WorkData.h"

#include <string_view>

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
TReadSummary ReadFitsTable(TWorkData& data, TReadSource& source, const TReadOptions& options,
                           TMessageSink& messages);

} // namespace zeltrovan

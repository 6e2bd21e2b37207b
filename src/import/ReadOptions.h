#pragma once

#include "import/LineStops.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zeltrovan {

// Told how far a reading has come, between blocks of the file; the window draws a progress
// dialog from it and the batch tool a bar on a terminal. Returning false ends the reading the
// way a bad line does, without the bad line's message: the points read so far stay.
class TReadProgress {
  public:
    virtual ~TReadProgress() = default;
    virtual bool Advance(std::uint64_t bytesRead, std::uint64_t bytesTotal) = 0;
};

// Time and value in delimited fields instead of fixed character columns: fields counted from
// 1, separated by runs of blanks and tabs (Delimiter 0) or by each single Delimiter byte.
struct TDelimitedFields {
    std::int32_t TimeField = 1;
    std::int32_t ValueField = 2;
    char Delimiter = 0;
};

// How a reading ended: every line read, or stopped by a message (M4: the time decreased; M5:
// a line did not convert), or cancelled through TReadProgress.
enum class TReadEnd : std::uint8_t { Whole, TimeDecreased, BadLine, Cancelled };

struct TReadSummary {
    TReadEnd End = TReadEnd::Whole;
    // BadLine at the first data line only: that line converts with the other of '.' and ','
    // as separator (the batch tool then names its option in a hint).
    bool OtherSeparatorReads = false;
    // Fixed columns under CR line ends only: the first line holds a line feed, so the file
    // most likely ends its lines in LF alone (the batch tool then names its option).
    bool FirstLineHoldsLineFeed = false;
};

struct TReadOptions {
    // Fixed character columns from the position boxes when empty.
    std::optional<TDelimitedFields> Fields;
    TReadProgress* Progress = nullptr; // not told when null
    // Threads converting the lines: 0 chooses from the CPUs this process may use and the
    // file's size (one thread for small files); 1 reads serially; more always read in
    // parallel, however small the file.
    unsigned Threads = 0;
    // Bytes of the file a thread takes at a time when reading in parallel; 0 chooses. At
    // least 2.
    std::size_t BlockBytes = 0;
    // The batch tool's inputs beside regular files: standard input ("-"), FIFOs and pipes read
    // as streams (serially, without a snapshot size), and gzip files inflated. The window
    // reads regular files only.
    bool Streams = false;
    // What ends a line in fixed columns: CR alone, as in the window, or a lone LF as well.
    TLineEnds FixedLineEnds = TLineEnds::CarriageReturn;
};

} // namespace zeltrovan

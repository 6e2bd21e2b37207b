#pragma once

#include "import/ByteSource.h"
#include "import/LineStops.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
// ErrorField, when not 0, holds each value's error sigma, which must be a positive number: a
// line whose error does not convert, or is zero, negative or below 1e-150 (where its weight
// 1 / sigma^2 would not be a number), is a bad line (M5). BandField, when not 0, holds each
// point's band, a label of any text (a line without it is a bad line); the reading is then
// serial, the labels numbered in the order they first come.
struct TDelimitedFields {
    std::int32_t TimeField = 1;
    std::int32_t ValueField = 2;
    char Delimiter = 0;
    std::int32_t ErrorField = 0;
    std::int32_t BandField = 0;
};

// Time, value, error and band fields named by the header line (matched in any letter case),
// each standing for its number, which the reading finds. An empty name keeps the number as given.
using TFieldNames = std::array<std::string, 4>;

inline bool NamesAnyField(const TFieldNames& names) noexcept {
    return !names[0].empty() || !names[1].empty() || !names[2].empty() || !names[3].empty();
}

// What a delimited reading does with a line that holds no point: a blank line, a comment
// (its first byte other than a blank or tab is '#'), or a row whose time, value or error is
// empty or one of nan, null, NA (in any letter case). Stop: it is a bad line (M5), as a line
// that does not convert. Skip: it is left out and counted.
enum class TMissingRows : std::uint8_t { Stop, Skip };

// Which fixed-column field of the first data line ends inside a number: the next character
// of the line continues it (a digit, a point, the separator or an exponent).
enum class TCutField : std::uint8_t { None, Time, Value };

// How a reading ended: every line read, or stopped by a message (M4: the time decreased; M5:
// a line did not convert), or cancelled through TReadProgress. HeaderRefused: fields named by
// a header that does not name them once each, or a FITS file whose table cannot be read as
// asked (a message says why); nothing was read.
enum class TReadEnd : std::uint8_t { Whole, TimeDecreased, BadLine, Cancelled, HeaderRefused };

// The byte-order mark a text may begin with: UTF-8 (EF BB BF) or UTF-16 (FF FE, FE FF).
enum class TByteOrderMark : std::uint8_t { None, Utf8, Utf16 };

struct TReadSummary {
    TReadEnd End = TReadEnd::Whole;
    // BadLine at the first data line only: that line converts with the other of '.' and ','
    // as separator (the batch tool then names its option in a hint).
    bool OtherSeparatorReads = false;
    // Fixed columns under CR line ends only: the first line holds a line feed, so the file
    // most likely ends its lines in LF alone (the batch tool then names its option).
    bool FirstLineHoldsLineFeed = false;
    // Streams allowed only: nothing was skipped and the first line, which did not convert,
    // begins with a Unicode byte-order mark (the batch tool then says so).
    TByteOrderMark ByteOrderMark = TByteOrderMark::None;
    // BadLine at a line longer than any the rule takes (TDelimitedColumns::LongestLine).
    bool LineTooLong = false;
    // Lines left out under TMissingRows::Skip.
    std::uint64_t Skipped = 0;
    // Times came out of order under AnyOrder, and the points were sorted.
    bool Sorted = false;
    // Fixed columns only, at the first point: a field that cuts a number, and the byte that
    // most likely separates the line's fields (0: blanks and tabs) for --fields instead.
    TCutField CutField = TCutField::None;
    char LikelyDelimiter = 0;
    // Delimited fields only, BadLine at the first data line: why it gave no point.
    std::string Unconverted{};
};

// Rows of a table that follow each other: the first (from 0) and how many.
struct TRowRun {
    std::uint64_t First = 0;
    std::uint64_t Count = 0;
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
    // Delimited fields only; fixed columns always stop.
    TMissingRows Missing = TMissingRows::Stop;
    // A time below the one before does not end the reading (M4): the points are sorted by
    // time, stably, once read, with their errors. For the methods that need no order.
    bool AnyOrder = false;
    TFieldNames FieldNames{}; // of Fields
    // FITS tables, read where Streams allows: the HDU by its number (0 the primary one) or its
    // EXTNAME, empty for the first table; rows with a nonzero QUALITY are left out unless
    // AnyQuality.
    std::string Hdu{};
    bool AnyQuality = false;
    // A FITS table's rows read, in this order (one series of a table of many); null: all.
    const std::vector<TRowRun>* Rows = nullptr;
    // The bytes to read in place of the file's, which they stand for (one series of a table
    // of many), as a stream; null reads the file.
    TByteSource* Bytes = nullptr;
};

} // namespace zeltrovan

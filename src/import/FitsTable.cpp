#include "import/FitsTable.h"

#include "import/FieldRules.h"
#include "import/HeaderFields.h"
#include "import/ImportMessages.h"
#include "import/LineReader.h"
#include "import/SeriesFill.h"
#include "import/TableGroups.h"
#include "model/Parallel.h"
#include "numtext/ShortestDigits.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fitsio.h>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zeltrovan {

namespace {

// What keeps a table from being read: its message, shown once the file is closed.
struct TFitsRefusal {
    std::string Reason;
};

// cfitsio's reason for status, with the first message of its stack where it left one.
std::string Reason(int status) {
    char text[FLEN_STATUS] = {};
    fits_get_errstatus(status, text);
    std::string reason = text;
    char detail[FLEN_ERRMSG] = {};
    if (fits_read_errmsg(detail) != 0 && detail[0] != '\0') {
        reason += " (";
        reason += detail;
        reason += ')';
    }
    fits_clear_errmsg();
    return reason;
}

void Check(int status) {
    if (status != 0) {
        throw TFitsRefusal{Reason(status)};
    }
}

struct TCloseFits {
    void operator()(fitsfile* file) const noexcept {
        int status = 0;
        fits_close_file(file, &status);
    }
};
using TFitsFile = std::unique_ptr<fitsfile, TCloseFits>;

// The content of a compressed or streamed file, which cfitsio reads from memory; it must
// outlive the open file.
struct TFitsBytes {
    std::string Bytes;
    void* Memory = nullptr;
    std::size_t Size = 0;
    std::uint64_t FileSize = 0; // of the content, on disk or in memory
};

// The unit of a FITS file's headers and data.
constexpr std::size_t Record = 2880;

// The headers of a FITS file, walked as the standard lays them out, ahead of cfitsio: its
// build copies a column's TTYPE or TUNIT text into 70 bytes unchecked, so a header card that
// holds more is refused here. readAt(offset, count) gives the file's bytes there, fewer at
// its end. A layout this walk cannot follow is left to cfitsio, which reports it.
template <class TReadAt> void CheckHeaderTexts(const TReadAt& readAt) {
    constexpr std::size_t Card = 80;
    // The longest text a card's value may hold where cfitsio keeps it in 70 bytes.
    constexpr std::size_t LongestText = 68;
    std::uint64_t offset = 0;
    for (int hdu = 0; hdu < 1000; ++hdu) {
        long long bitpix = 0;
        long long axes = 0;
        long long pcount = 0;
        long long gcount = 1;
        std::vector<long long> sizes;
        bool ended = false;
        while (!ended) {
            const std::string block = readAt(offset, Record);
            if (block.size() < Record) {
                return;
            }
            offset += Record;
            for (std::size_t at = 0; at < Record && !ended; at += Card) {
                const std::string_view card(block.data() + at, Card);
                const std::string_view key = card.substr(0, 8);
                ended = key == "END     ";
                // cfitsio takes a value after an '=' in column 9 whatever follows it.
                if (card[8] != '=') {
                    continue;
                }
                std::string_view value = card.substr(9);
                while (!value.empty() && value.front() == ' ') {
                    value.remove_prefix(1);
                }
                // An unquoted text runs to a comment's slash.
                std::string_view text = value.substr(0, value.find('/'));
                while (!text.empty() && text.back() == ' ') {
                    text.remove_suffix(1);
                }
                // A quoted text ends at its closing quote: one that is missing leaves cfitsio
                // the card's rest.
                const bool unclosed =
                    value.starts_with('\'') && value.find('\'', 1) == std::string_view::npos;
                if ((key.starts_with("TTYPE") || key.starts_with("TUNIT")) &&
                    (unclosed || (!text.starts_with('\'') && text.size() > LongestText))) {
                    throw TFitsRefusal{FitsCardTooLong(key)};
                }
                const long long number = std::atoll(std::string(value.substr(0, 20)).c_str());
                if (key == "BITPIX  ") {
                    bitpix = number;
                } else if (key == "NAXIS   ") {
                    axes = number;
                } else if (key.starts_with("NAXIS")) {
                    sizes.push_back(number);
                } else if (key == "PCOUNT  ") {
                    pcount = number;
                } else if (key == "GCOUNT  ") {
                    gcount = number;
                }
            }
        }
        if (axes < 0 || axes > 999 || static_cast<std::size_t>(axes) != sizes.size() || bitpix == 0) {
            return;
        }
        // Random groups (NAXIS1 = 0) count the other axes alone.
        long double elements = axes == 0 ? 0 : 1;
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            elements *= k == 0 && sizes[k] == 0 && axes > 1 ? 1 : static_cast<long double>(sizes[k]);
        }
        const long double bytes = std::abs(static_cast<long double>(bitpix)) / 8 *
                                  static_cast<long double>(gcount) *
                                  (static_cast<long double>(pcount) + elements);
        if (!(bytes >= 0) || bytes > 1e18L) {
            return;
        }
        offset += (static_cast<std::uint64_t>(bytes) + Record - 1) / Record * Record;
    }
}

TFitsFile Open(TReadSource& source, TFitsBytes& bytes) {
    fitsfile* file = nullptr;
    int status = 0;
    // A file cut inside a record of 2880 bytes is read from memory, padded, as a compressed
    // one is: cfitsio reads whole records, and both ways then read it alike.
    if (source.OnDisk() && source.Seekable()->Size() % Record == 0) {
        const TDataFile& disk = *source.Seekable();
        CheckHeaderTexts([&disk](std::uint64_t offset, std::size_t count) {
            std::string block(offset < disk.Size() ? std::min<std::uint64_t>(count, disk.Size() - offset) : 0,
                              '\0');
            block.resize(disk.ReadAt(block.data(), block.size(), offset));
            return block;
        });
        // The disk form takes the name as it is, without cfitsio's filters in brackets.
        fits_open_diskfile(&file, source.Name().c_str(), READONLY, &status);
        bytes.FileSize = disk.Size();
    } else {
        char block[TLineReader::BlockSize];
        for (std::size_t got; (got = source.Bytes().Read(block, sizeof block)) != 0;) {
            bytes.Bytes.append(block, got);
        }
        bytes.FileSize = bytes.Bytes.size();
        // The memory driver, too, reads past the end of a record cut short: it is padded,
        // and weighed by its own size (CheckWhole).
        bytes.Bytes.resize((bytes.Bytes.size() + Record - 1) / Record * Record, '\0');
        bytes.Memory = bytes.Bytes.data();
        bytes.Size = bytes.Bytes.size();
        const std::string_view content(bytes.Bytes.data(), bytes.FileSize);
        CheckHeaderTexts([content](std::uint64_t offset, std::size_t count) {
            return std::string(offset < content.size() ? content.substr(offset, count) : std::string_view());
        });
        fits_open_memfile(&file, source.Name().c_str(), READONLY, &bytes.Memory, &bytes.Size, 0, nullptr,
                          &status);
    }
    TFitsFile opened(file);
    Check(status);
    return opened;
}

bool IsTable(int type) noexcept {
    return type == BINARY_TBL || type == ASCII_TBL;
}

// A keyword's text, empty where the header lacks it.
std::string TextKey(fitsfile* file, const char* key) {
    char value[FLEN_VALUE] = {};
    int status = 0;
    if (fits_read_key(file, TSTRING, key, value, nullptr, &status) != 0) {
        fits_clear_errmsg();
        return {};
    }
    return value;
}

std::string Listed(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        list += list.empty() ? "\"" : ", \"";
        list += name + '"';
    }
    return list.empty() ? "none" : list;
}

bool SameName(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

// Moves to HDU number (from 1); false past the last one. cfitsio reads each header on the
// way, and a header it cannot read is a refusal with its reason.
bool MoveTo(fitsfile* file, int number, int& type) {
    int status = 0;
    if (fits_movabs_hdu(file, number, &type, &status) == END_OF_FILE) {
        fits_clear_errmsg();
        return false;
    }
    Check(status);
    return true;
}

// Moves to the HDU asked for, or the first table.
void MoveToTable(fitsfile* file, const std::string& hdu) {
    int type = 0;
    if (!hdu.empty() && hdu.find_first_not_of("0123456789") == std::string::npos) {
        const int number = hdu.size() > 6 ? -1 : std::stoi(hdu);
        if (number < 0 || !MoveTo(file, number + 1, type)) {
            int count = 1;
            while (count < number + 1 && MoveTo(file, count + 1, type)) {
                ++count;
            }
            throw TFitsRefusal{FitsNoSuchHdu(hdu, count)};
        }
        if (!IsTable(type)) {
            throw TFitsRefusal{FitsHduNotATable(hdu)};
        }
        return;
    }
    std::vector<std::string> names;
    for (int i = 2; MoveTo(file, i, type); ++i) {
        if (hdu.empty() && IsTable(type)) {
            return;
        }
        names.push_back(TextKey(file, "EXTNAME"));
        if (!hdu.empty() && SameName(names.back(), hdu)) {
            if (!IsTable(type)) {
                throw TFitsRefusal{FitsHduNotATable(hdu)};
            }
            return;
        }
    }
    throw TFitsRefusal{hdu.empty() ? std::string(FitsHoldsNoTable) : FitsNoHduNamed(hdu, Listed(names))};
}

// The columns of the table, by the number of each (from 1), and their names.
struct TColumns {
    int Time = 0;
    int Value = 0;
    int Error = 0;   // 0: none
    int Quality = 0; // 0: none
    std::vector<std::string> Names;
};

int ColumnByName(const std::vector<std::string>& names, const std::string& wanted, bool required) {
    int found = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!SameName(names[i], wanted)) {
            continue;
        }
        if (found != 0) {
            throw TFitsRefusal{FieldNamedTwice(wanted, found, static_cast<std::int32_t>(i + 1))};
        }
        found = static_cast<int>(i + 1);
    }
    if (found == 0 && required) {
        throw TFitsRefusal{FieldNotInHeader(wanted, Listed(names))};
    }
    return found;
}

int ColumnByNumber(std::int32_t number, const std::vector<std::string>& names) {
    if (number < 1 || static_cast<std::size_t>(number) > names.size()) {
        throw TFitsRefusal{FitsColumnNumberTooLarge(number, static_cast<int>(names.size()))};
    }
    return number;
}

// A column's type code, its values a row (the characters of a text) and the bytes of one,
// refused where it would be read past the row: not every way of opening has cfitsio weigh
// the columns against the row's width.
struct TColumnType {
    int Code = 0;
    long Repeat = 0;
    long Width = 0;
};

TColumnType ColumnTypeOf(fitsfile* file, int column, const std::string& name) {
    int status = 0;
    TColumnType type;
    Check(fits_get_coltype(file, column, &type.Code, &type.Repeat, &type.Width, &status));
    const FITSfile& table = *file->Fptr;
    if (table.tableptr[column - 1].tbcol + type.Width > table.rowlength) {
        throw TFitsRefusal{FitsColumnPastRow(name, static_cast<long long>(table.rowlength))};
    }
    return type;
}

// A column read as one number a row.
void CheckNumbers(fitsfile* file, int column, const std::vector<std::string>& names) {
    const std::string& name = names[static_cast<std::size_t>(column) - 1];
    const TColumnType type = ColumnTypeOf(file, column, name);
    if (type.Code == TSTRING) {
        throw TFitsRefusal{FitsColumnNotNumbers(name)};
    }
    if (type.Repeat != 1) {
        throw TFitsRefusal{FitsColumnNotScalar(name, type.Repeat)};
    }
}

// cfitsio reads a table cut short without a word, its missing rows as zeros: the table's own
// size is weighed against the file's before a row is read. The padding to 2880 bytes after
// it is not needed.
void CheckWhole(fitsfile* file, std::uint64_t fileSize) {
    int status = 0;
    LONGLONG headerStart = 0;
    LONGLONG dataStart = 0;
    LONGLONG dataEnd = 0;
    Check(fits_get_hduaddrll(file, &headerStart, &dataStart, &dataEnd, &status));
    LONGLONG rowBytes = 0;
    LONGLONG rows = 0;
    LONGLONG heap = 0;
    Check(fits_read_key(file, TLONGLONG, "NAXIS1", &rowBytes, nullptr, &status));
    Check(fits_read_key(file, TLONGLONG, "NAXIS2", &rows, nullptr, &status));
    if (fits_read_key(file, TLONGLONG, "PCOUNT", &heap, nullptr, &status) != 0) {
        status = 0;
        fits_clear_errmsg();
    }
    const auto needed = static_cast<std::uint64_t>(dataStart) +
                        static_cast<std::uint64_t>(rowBytes) * static_cast<std::uint64_t>(rows) +
                        static_cast<std::uint64_t>(heap);
    if (needed > fileSize) {
        throw TFitsRefusal{FitsTableCut(fileSize, needed)};
    }
}

TColumns FindColumns(fitsfile* file, const TReadOptions& options) {
    int status = 0;
    int count = 0;
    Check(fits_get_num_cols(file, &count, &status));
    TColumns columns;
    for (int i = 1; i <= count; ++i) {
        columns.Names.push_back(TextKey(file, ("TTYPE" + std::to_string(i)).c_str()));
    }
    const std::vector<std::string>& names = columns.Names;
    if (options.Fields) {
        const TFieldNames& named = options.FieldNames;
        const TDelimitedFields& fields = *options.Fields;
        columns.Time =
            named[0].empty() ? ColumnByNumber(fields.TimeField, names) : ColumnByName(names, named[0], true);
        columns.Value =
            named[1].empty() ? ColumnByNumber(fields.ValueField, names) : ColumnByName(names, named[1], true);
        columns.Error = !named[2].empty()        ? ColumnByName(names, named[2], true)
                        : fields.ErrorField != 0 ? ColumnByNumber(fields.ErrorField, names)
                                                 : 0;
    } else {
        columns.Time = ColumnByName(names, "TIME", true);
        for (const char* flux : {"PDCSAP_FLUX", "SAP_FLUX", "FLUX"}) {
            columns.Value = ColumnByName(names, flux, false);
            if (columns.Value != 0) {
                columns.Error = ColumnByName(names, std::string(flux) + "_ERR", false);
                break;
            }
        }
        if (columns.Value == 0) {
            throw TFitsRefusal{std::string(FitsNoFluxColumn)};
        }
    }
    columns.Quality = ColumnByName(names, "QUALITY", false);
    for (const int column : {columns.Time, columns.Value, columns.Error, columns.Quality}) {
        if (column != 0) {
            CheckNumbers(file, column, names);
        }
    }
    return columns;
}

// Another handle on the same file, at the table's HDU, for a thread of its own: cfitsio's
// handles keep their own buffers. A memory handle keeps its own pointer and size too.
struct THandle {
    TFitsFile File;
    void* Memory = nullptr;
    std::size_t Size = 0;
};

void OpenAgain(THandle& handle, const TReadSource& source, const TFitsBytes& bytes, int hdu) {
    fitsfile* file = nullptr;
    int status = 0;
    if (bytes.Memory == nullptr) {
        fits_open_diskfile(&file, source.Name().c_str(), READONLY, &status);
    } else {
        handle.Memory = bytes.Memory;
        handle.Size = bytes.Size;
        fits_open_memfile(&file, source.Name().c_str(), READONLY, &handle.Memory, &handle.Size, 0, nullptr,
                          &status);
    }
    handle.File.reset(file);
    Check(status);
    int type = 0;
    Check(fits_movabs_hdu(file, hdu, &type, &status));
}

// A column whose numbers cfitsio would only widen (no TSCAL, no TZERO, a binary table): its
// place in the row and its type, which the rows' bytes are read by directly.
struct TRawColumn {
    LONGLONG Offset = 0;
    int Type = 0;
};

// The raw form of each of columns' numbers (0: none), or nullopt where one must be converted
// by cfitsio. Quality: into a long, which takes integers alone.
std::optional<std::array<TRawColumn, 4>> RawColumns(fitsfile* file, const std::array<int, 4>& columns) {
    int type = 0;
    int status = 0;
    if (fits_get_hdu_type(file, &type, &status) != 0 || type != BINARY_TBL) {
        return std::nullopt;
    }
    std::array<TRawColumn, 4> raw{};
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (columns[k] == 0) {
            continue;
        }
        const tcolumn& column = file->Fptr->tableptr[columns[k] - 1];
        const int code = column.tdatatype;
        const bool integer = code == TBYTE || code == TSHORT || code == TLONG || code == TLONGLONG;
        const bool wanted = k == 3 ? integer : integer || code == TFLOAT || code == TDOUBLE;
        if (!wanted || column.tscale != 1 || column.tzero != 0) {
            return std::nullopt;
        }
        raw[k] = {column.tbcol, code};
    }
    return raw;
}

// The number of FITS type TFits (big-endian) at bytes.
template <class TFits> TFits BigEndian(const char* bytes) noexcept {
    using TBits = std::conditional_t<
        sizeof(TFits) == 1, std::uint8_t,
        std::conditional_t<sizeof(TFits) == 2, std::uint16_t,
                           std::conditional_t<sizeof(TFits) == 4, std::uint32_t, std::uint64_t>>>;
    TBits bits;
    std::memcpy(&bits, bytes, sizeof bits);
    if constexpr (std::endian::native == std::endian::little && sizeof bits == 2) {
        bits = __builtin_bswap16(bits);
    } else if constexpr (std::endian::native == std::endian::little && sizeof bits == 4) {
        bits = __builtin_bswap32(bits);
    } else if constexpr (std::endian::native == std::endian::little && sizeof bits == 8) {
        bits = __builtin_bswap64(bits);
    }
    TFits value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

template <class TFits, class TOut>
void DecodeAs(const char* rows, std::size_t rowLength, std::size_t count, TOut* into) noexcept {
    for (std::size_t i = 0; i < count; ++i) {
        into[i] = static_cast<TOut>(BigEndian<TFits>(rows + i * rowLength));
    }
}

// A column of count rows of rowLength bytes into numbers, as cfitsio widens them.
template <class TOut>
void Decode(const char* rows, std::size_t rowLength, std::size_t count, TRawColumn column,
            TOut* into) noexcept {
    const char* const first = rows + column.Offset;
    switch (column.Type) {
    case TBYTE:
        return DecodeAs<std::uint8_t>(first, rowLength, count, into);
    case TSHORT:
        return DecodeAs<std::int16_t>(first, rowLength, count, into);
    case TLONG:
        return DecodeAs<std::int32_t>(first, rowLength, count, into);
    case TLONGLONG:
        return DecodeAs<std::int64_t>(first, rowLength, count, into);
    case TFLOAT:
        return DecodeAs<float>(first, rowLength, count, into);
    default:
        return DecodeAs<double>(first, rowLength, count, into);
    }
}

// The rows of the table in windows, read on threads (each with a handle of its own) and taken
// in order on the calling thread, so that the outcome does not depend on the threads.
class TTableRows {
  public:
    TTableRows(TWorkData& data, const TReadSource& source, const TFitsBytes& bytes, fitsfile* file,
               const TColumns& columns, const TReadOptions& options)
        : FSource(source), FBytes(bytes), FFile(file), FColumns(columns), FOptions(options),
          FFill(data, columns.Error != 0, options.AnyOrder),
          FRaw(RawColumns(file, {columns.Time, columns.Value, columns.Error, columns.Quality})) {}

    TReadSummary Read(TMessageSink& messages) {
        int status = 0;
        LONGLONG rows = 0;
        Check(fits_get_num_rowsll(FFile, &rows, &status));
        int hdu = 0;
        fits_get_hdu_num(FFile, &hdu);
        LONGLONG headerStart = 0;
        LONGLONG dataEnd = 0;
        Check(fits_get_hduaddrll(FFile, &headerStart, &FDataStart, &dataEnd, &status));
        FRowLength = static_cast<std::size_t>(FFile->Fptr->rowlength);
        // Sixteen times the rows cfitsio's buffers of a handle hold: fewer windows to hand
        // between threads cost less than reading each column of a window past those buffers
        // (measured on a TESS-like table). It depends on the table alone, never on the threads.
        long bufferRows = 0;
        Check(fits_get_rowsize(FFile, &bufferRows, &status));
        const LONGLONG windowRows = std::clamp<long>(bufferRows * 16, 256, 1L << 18);
        const std::vector<TRowRun> everyRow{{0, static_cast<std::uint64_t>(rows)}};
        // Each run's windows start at the run, so that the windows of a series of a table of
        // many hold its rows alone.
        std::vector<std::pair<LONGLONG, LONGLONG>> spans; // the first row (from 1), the count
        std::uint64_t total = 0;
        for (const TRowRun& run : FOptions.Rows != nullptr ? *FOptions.Rows : everyRow) {
            if (run.First + run.Count > static_cast<std::uint64_t>(rows)) {
                throw TFitsRefusal{
                    FitsRowsPastTable(static_cast<std::uint64_t>(rows), run.First + run.Count)};
            }
            const auto count = static_cast<LONGLONG>(run.Count);
            for (LONGLONG at = 0; at < count; at += windowRows) {
                spans.emplace_back(static_cast<LONGLONG>(run.First) + at + 1,
                                   std::min(windowRows, count - at));
            }
            total += run.Count;
        }
        FFill.PreSize(total * 8, 6);
        const std::size_t windows = spans.size();
        const unsigned threads = ThreadsFor(windows, 2, FOptions.Threads);
        std::vector<TWindow> slots(threads > 1 ? 2 * std::size_t{threads} : 1);
        TReadSummary summary;
        TOrderedWork work;
        work.Count = windows;
        work.Slots = slots.size();
        work.Make = [&](std::size_t item, std::size_t slot) {
            TWindow& window = slots[slot];
            if (FStopped) {
                return;
            }
            if (threads > 1 && !FRaw && window.Handle.File == nullptr) {
                OpenAgain(window.Handle, FSource, FBytes, hdu);
            }
            ReadWindow(threads > 1 ? window.Handle.File.get() : FFile, spans[item].first, spans[item].second,
                       window);
        };
        std::uint64_t done = 0;
        work.Consume = [&](std::size_t item, std::size_t slot) {
            if (FStopped) {
                return;
            }
            summary = TakeWindow(slots[slot], messages);
            done += static_cast<std::uint64_t>(spans[item].second);
            if (summary.End == TReadEnd::Whole && FOptions.Progress != nullptr &&
                !FOptions.Progress->Advance(done, total)) {
                summary.End = TReadEnd::Cancelled;
            }
            FStopped = summary.End != TReadEnd::Whole;
        };
        RunOrdered(work, threads);
        summary.Skipped = FSkipped;
        summary.Sorted = FFill.Finish();
        return summary;
    }

  private:
    // One window's rows, filtered on its thread: the points of the rows kept up to the first
    // row that ends the reading (Bad), each with its row's place in the window.
    struct TWindow {
        THandle Handle;
        std::vector<double> Times;
        std::vector<double> Values;
        std::vector<double> Errors;
        std::vector<long> Quality;
        std::vector<char> Raw; // the window's rows as they lie in the file
        std::size_t Count = 0;
        std::size_t Kept = 0;
        std::vector<std::uint32_t> Rows;
        bool Bad = false;       // a row that is no point and not to be skipped ends the window
        std::size_t BadRow = 0; // its place
        bool Ascending = true;  // the kept points' times do not decrease
    };

    static void ReadColumn(fitsfile* file, int column, LONGLONG first, LONGLONG count, double* into) {
        int status = 0;
        double noNull = 0; // NaN stays NaN, with no check on the way
        int anyNull = 0;
        Check(fits_read_col(file, TDOUBLE, column, first, 1, count, &noNull, into, &anyNull, &status));
    }

    // The rows' bytes taken at once, and each column decoded from them on the window's thread:
    // cfitsio reads a column at a time through buffers of a few records, each refilled by
    // a read of the file, and copies every value on the way.
    void ReadRawWindow(LONGLONG first, std::size_t count, TWindow& window) const {
        const std::size_t bytes = count * FRowLength;
        const auto offset =
            static_cast<std::uint64_t>(FDataStart) + static_cast<std::uint64_t>(first - 1) * FRowLength;
        const char* rows = nullptr;
        if (FBytes.Memory != nullptr) {
            rows = static_cast<const char*>(FBytes.Memory) + offset;
        } else {
            window.Raw.resize(bytes);
            if (FSource.Seekable()->ReadAt(window.Raw.data(), bytes, offset) != bytes) {
                throw TFitsRefusal{FitsTableCut(FSource.Seekable()->Size(), offset + bytes)};
            }
            rows = window.Raw.data();
        }
        const std::array<TRawColumn, 4>& raw = *FRaw;
        Decode(rows, FRowLength, count, raw[0], window.Times.data());
        Decode(rows, FRowLength, count, raw[1], window.Values.data());
        if (FColumns.Error != 0) {
            window.Errors.resize(count);
            Decode(rows, FRowLength, count, raw[2], window.Errors.data());
        }
        if (FColumns.Quality != 0) {
            window.Quality.resize(count);
            Decode(rows, FRowLength, count, raw[3], window.Quality.data());
        }
    }

    void ReadWindow(fitsfile* file, LONGLONG first, LONGLONG count, TWindow& window) const {
        const auto size = static_cast<std::size_t>(count);
        window.Count = size;
        window.Times.resize(size);
        window.Values.resize(size);
        if (FRaw) {
            ReadRawWindow(first, size, window);
            Filter(window);
            return;
        }
        ReadColumn(file, FColumns.Time, first, count, window.Times.data());
        ReadColumn(file, FColumns.Value, first, count, window.Values.data());
        if (FColumns.Error != 0) {
            window.Errors.resize(size);
            ReadColumn(file, FColumns.Error, first, count, window.Errors.data());
        }
        if (FColumns.Quality != 0) {
            window.Quality.resize(size);
            int status = 0;
            long noNull = 0;
            int anyNull = 0;
            Check(fits_read_col(file, TLONG, FColumns.Quality, first, 1, count, &noNull,
                                window.Quality.data(), &anyNull, &status));
        }
        Filter(window);
    }

    // Moves the points of the rows kept to the front of the window's arrays.
    void Filter(TWindow& window) const {
        const bool skipMissing = FOptions.Missing == TMissingRows::Skip;
        const bool errors = FColumns.Error != 0;
        const bool quality = FColumns.Quality != 0 && !FOptions.AnyQuality;
        window.Rows.clear();
        window.Bad = false;
        window.Ascending = true;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < window.Count; ++i) {
            if (quality && window.Quality[i] != 0) {
                continue;
            }
            const double time = window.Times[i];
            const double value = window.Values[i];
            const double error = errors ? window.Errors[i] : 0;
            const bool finite =
                std::isfinite(time) && std::isfinite(value) && (!errors || std::isfinite(error));
            if (!finite && skipMissing) {
                continue;
            }
            if (!finite || (errors && !(error >= SmallestError))) {
                window.Bad = true;
                window.BadRow = i;
                break;
            }
            window.Ascending = window.Ascending && (kept == 0 || time >= window.Times[kept - 1]);
            window.Times[kept] = time;
            window.Values[kept] = value;
            if (errors) {
                window.Errors[kept] = error;
            }
            window.Rows.push_back(static_cast<std::uint32_t>(i));
            ++kept;
        }
        window.Kept = kept;
    }

    // The window's points in order, as each row would be taken one by one.
    TReadSummary TakeWindow(const TWindow& window, TMessageSink& messages) {
        const std::size_t kept = window.Kept;
        const double* const errors = FColumns.Error != 0 ? window.Errors.data() : nullptr;
        if (kept != 0 && window.Ascending && FFill.InOrderAfterLast(window.Times[0])) {
            FFill.AcceptInOrder(window.Times.data(), window.Values.data(), errors, kept);
        } else {
            for (std::size_t k = 0; k < kept; ++k) {
                if (!FFill.Accept(window.Times[k], window.Values[k], errors != nullptr ? errors[k] : 0)) {
                    // The rows before it that were left out.
                    FSkipped += window.Rows[k] - k;
                    char text[ShortestDigitsRoom];
                    const char* const end = PutShortestDigits(text, window.Times[k]);
                    return FFill.TimeDecreased(messages,
                                               std::string_view(text, static_cast<std::size_t>(end - text)));
                }
            }
        }
        if (window.Bad) {
            FSkipped += window.BadRow - kept;
            return FFill.BadLine(messages, false);
        }
        FSkipped += window.Count - kept;
        return {};
    }

    const TReadSource& FSource;
    const TFitsBytes& FBytes;
    fitsfile* FFile;
    const TColumns& FColumns;
    const TReadOptions& FOptions;
    TSeriesFill FFill;
    std::optional<std::array<TRawColumn, 4>> FRaw; // null: cfitsio converts the columns
    LONGLONG FDataStart = 0;
    std::size_t FRowLength = 0;
    std::uint64_t FSkipped = 0;
    // The reading ended in a window taken: the windows after it are neither read nor taken.
    std::atomic<bool> FStopped = false;
};

} // namespace

TReadSummary ReadFitsTable(TWorkData& data, TReadSource& source, const TReadOptions& options,
                           TMessageSink& messages) {
    std::string refusal;
    try {
        TFitsBytes bytes;
        const TFitsFile file = Open(source, bytes);
        MoveToTable(file.get(), options.Hdu);
        CheckWhole(file.get(), bytes.FileSize);
        const TColumns columns = FindColumns(file.get(), options);
        return TTableRows(data, source, bytes, file.get(), columns, options).Read(messages);
    } catch (const TFitsRefusal& refused) {
        refusal = refused.Reason;
    }
    // Rows read before a failure in the middle of the table are no reading.
    data.Series1.Clear();
    data.Errors.clear();
    messages.ShowMessage(FitsProblem(source.Name(), refusal));
    return {TReadEnd::HeaderRefused};
}

namespace {

// The group column's number: a name of the table's, or a number from 1.
int GroupColumn(const std::vector<std::string>& names, const std::string& groupBy) {
    if (groupBy.find_first_not_of("0123456789") != std::string::npos) {
        return ColumnByName(names, groupBy, true);
    }
    const int number = groupBy.size() <= 9 ? std::stoi(groupBy) : 0;
    if (number < 1) {
        throw TFitsRefusal{std::string(GroupFieldFromOne)};
    }
    return ColumnByNumber(number, names);
}

// Each row's key joined into runs of rows and groups, in order of first appearance.
class TRowGroups {
  public:
    explicit TRowGroups(TFitsGroups& table) : FTable(table) {}

    void Take(std::string_view key, std::uint64_t row) {
        if (!FTable.Groups.empty() && key == FTable.Groups[FCurrent].Key) {
            ++FTable.Groups[FCurrent].Runs.back().Count;
            return;
        }
        const auto [place, added] = FPlaces.try_emplace(std::string(key), FTable.Groups.size());
        if (added) {
            if (FTable.Groups.size() == MostTableGroups) {
                throw TFitsRefusal{GroupedTableTooManyGroups(MostTableGroups)};
            }
            FTable.Groups.push_back({std::string(key), {}});
        }
        if (++FRuns > MostTableRuns) {
            throw TFitsRefusal{GroupedTableTooManyRuns(MostTableRuns)};
        }
        FCurrent = place->second;
        FTable.Groups[FCurrent].Runs.push_back({row, 1});
    }

  private:
    TFitsGroups& FTable;
    std::unordered_map<std::string, std::size_t> FPlaces;
    std::size_t FCurrent = 0;
    std::size_t FRuns = 0;
};

} // namespace

TFitsGroups IndexFitsGroups(TReadSource& source, const TReadOptions& options, const std::string& groupBy) {
    TFitsGroups table;
    try {
        TFitsBytes bytes;
        const TFitsFile opened = Open(source, bytes);
        fitsfile* const file = opened.get();
        MoveToTable(file, options.Hdu);
        CheckWhole(file, bytes.FileSize);
        // The reading's own columns are refused here as its reading would refuse them.
        const std::vector<std::string> names = FindColumns(file, options).Names;
        const int column = GroupColumn(names, groupBy);
        const std::string& name = names[static_cast<std::size_t>(column) - 1];
        const TColumnType type = ColumnTypeOf(file, column, name);
        const bool text = type.Code == TSTRING;
        const int code = type.Code;
        if (!text && code != TBYTE && code != TSHORT && code != TLONG && code != TLONGLONG) {
            throw TFitsRefusal{FitsGroupColumnNotKeys(name)};
        }
        // A text column of rAw holds r / w texts a row.
        const long values = text ? type.Repeat / std::max(type.Width, 1L) : type.Repeat;
        if (values != 1) {
            throw TFitsRefusal{FitsColumnNotScalar(name, values)};
        }
        int status = 0;
        LONGLONG rows = 0;
        Check(fits_get_num_rowsll(file, &rows, &status));
        constexpr LONGLONG WindowRows = 1 << 16;
        const auto textBytes = static_cast<std::size_t>(std::max(type.Width, 1L)) + 1;
        std::vector<LONGLONG> numbers;
        std::vector<char> texts;
        std::vector<char*> textRows;
        TRowGroups groups(table);
        for (LONGLONG first = 1; first <= rows; first += WindowRows) {
            const LONGLONG count = std::min(WindowRows, rows - first + 1);
            const auto size = static_cast<std::size_t>(count);
            int anyNull = 0;
            if (text) {
                texts.assign(size * textBytes, '\0');
                textRows.resize(size);
                for (std::size_t i = 0; i < size; ++i) {
                    textRows[i] = texts.data() + i * textBytes;
                }
                char noNull[] = "";
                Check(fits_read_col(file, TSTRING, column, first, 1, count, noNull, textRows.data(), &anyNull,
                                    &status));
            } else {
                numbers.resize(size);
                LONGLONG noNull = 0;
                Check(fits_read_col(file, TLONGLONG, column, first, 1, count, &noNull, numbers.data(),
                                    &anyNull, &status));
            }
            for (std::size_t i = 0; i < size; ++i) {
                const auto row = static_cast<std::uint64_t>(first - 1) + i;
                if (text) {
                    std::string_view key(textRows[i]);
                    while (!key.empty() && key.back() == ' ') {
                        key.remove_suffix(1);
                    }
                    groups.Take(key, row);
                } else {
                    groups.Take(std::to_string(numbers[i]), row);
                }
            }
        }
        return table;
    } catch (const TFitsRefusal& refused) {
        return {{}, FitsProblem(source.Name(), refused.Reason)};
    }
}

} // namespace zeltrovan

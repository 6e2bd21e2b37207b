#pragma once

#include "import/ReadOptions.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zeltrovan {

// The message boxes of the process-file action, exactly as the user sees them.
inline constexpr std::string_view PositionMustBePositive = "Знакоместо должно быть больше нуля";
inline constexpr std::string_view StartMustPrecedeEnd = "Начальное знакоместо должно быть меньше конечного!";
inline constexpr std::string_view PositionFormatWrong =
    "Неверен формат знакомест.\n\rДопускаются натуральные числа\n\r"
    "или слово EOL (см. описание)";
inline constexpr std::string_view DataReadingProblem =
    "Проблема при чтении данных.\n\rПроверьте правильность указания знакомест,\n\r"
    "количества игнорируемых первых строк,\n\rи соответствие десятичного разделителя.";

// How a reading ended, as the batch tool's summary rows and the module's results name it: the
// message that stopped it (M4, M5), "cancelled", "header" for named fields the header does
// not give, or "none" for every line read.
constexpr std::string_view ReadEndName(TReadEnd end) noexcept {
    switch (end) {
    case TReadEnd::TimeDecreased:
        return "M4";
    case TReadEnd::BadLine:
        return "M5";
    case TReadEnd::Cancelled:
        return "cancelled";
    case TReadEnd::HeaderRefused:
        return "header";
    case TReadEnd::Whole:
        break;
    }
    return "none";
}

// Decreasing time: quotes the time field exactly as it was cut from the line.
inline std::string TimeDecreasesMessage(std::string_view timeText) {
    std::string text = "Значение времени ";
    text += timeText;
    text += " меньше предыдующего.\n\rИзвините, такое не обрабатываем.";
    return text;
}

// Named fields and the header line that should name them.
inline constexpr std::string_view NoHeaderLine = "The file holds no header line to name the fields";

inline std::string FieldNotInHeader(std::string_view name, std::string_view found) {
    return "The header names no field \"" + std::string(name) + "\"; it names: " + std::string(found);
}

inline std::string FieldNamedTwice(std::string_view name, std::int32_t first, std::int32_t second) {
    return "The header names \"" + std::string(name) + "\" twice, as fields " + std::to_string(first) +
           " and " + std::to_string(second);
}

// The first data row of named or numbered fields, which gave no point.
inline std::string FirstRowLacksFields(std::string_view row) {
    return "The first data row has fewer fields than the reading takes: \"" + std::string(row) + "\"";
}

// What the field of the first data row fails to be: "a number", "a usable error", "a band".
inline std::string FirstRowFieldNot(std::int32_t field, std::string_view text, std::string_view what) {
    return "The first data row's field " + std::to_string(field) + " holds \"" + std::string(text) +
           "\", not " + std::string(what);
}

// A table of many series (--group-by) that cannot be split into them.
inline constexpr std::string_view GroupFieldFromOne = "The group field is numbered from 1";
inline std::string GroupedTableTooManyGroups(std::size_t most) {
    return "The table holds more than " + std::to_string(most) + " groups; split it into files";
}

inline std::string GroupedTableTooManyRuns(std::size_t most) {
    return "The rows of the table's groups alternate more than " + std::to_string(most) +
           " times; sort it by the group field";
}

// FITS tables: what stops a file before any row is read.
inline std::string FitsProblem(std::string_view name, std::string_view reason) {
    return "Cannot read the FITS table of \"" + std::string(name) + "\": " + std::string(reason);
}

inline constexpr std::string_view FitsHoldsNoTable = "the file holds no table";

inline std::string FitsNoSuchHdu(std::string_view hdu, int count) {
    return "the file holds HDUs 0 to " + std::to_string(count - 1) + ", not " + std::string(hdu);
}

inline std::string FitsHduNotATable(std::string_view hdu) {
    return "HDU " + std::string(hdu) + " is no table";
}

inline std::string FitsNoHduNamed(std::string_view hdu, std::string_view found) {
    return "no HDU is named \"" + std::string(hdu) + "\"; the names are: " + std::string(found);
}

inline std::string FitsColumnNotNumbers(std::string_view column) {
    return "column \"" + std::string(column) + "\" holds text, not numbers";
}

inline std::string FitsColumnNotScalar(std::string_view column, long long repeat) {
    return "column \"" + std::string(column) + "\" holds " + std::to_string(repeat) +
           " values a row, not one";
}

inline std::string FitsCardTooLong(std::string_view key) {
    return "the header card " + std::string(key.substr(0, key.find(' '))) + " holds more than a card's text";
}

inline std::string FitsColumnPastRow(std::string_view column, long long rowBytes) {
    return "column \"" + std::string(column) + "\" reaches past the rows of " + std::to_string(rowBytes) +
           " bytes (NAXIS1)";
}

inline std::string FitsColumnNumberTooLarge(std::int32_t number, int columns) {
    return "the table has " + std::to_string(columns) + " columns, not " + std::to_string(number);
}

inline std::string FitsTableCut(std::uint64_t size, std::uint64_t needed) {
    return "the file ends inside its table: it holds " + std::to_string(size) + " bytes of the " +
           std::to_string(needed) + " the table needs";
}

inline std::string FitsRowsPastTable(std::uint64_t rows, std::uint64_t needed) {
    return "the table holds " + std::to_string(rows) + " rows, not the " + std::to_string(needed) +
           " its groups were found in";
}

inline std::string FitsGroupColumnNotKeys(std::string_view column) {
    return "column \"" + std::string(column) +
           "\" holds neither integers nor text, which groups are named by";
}

inline constexpr std::string_view FitsNoFluxColumn = "the table has no PDCSAP_FLUX, SAP_FLUX or FLUX column";

// The failures of the skip box and of opening and reading the data file, as the general error
// report shows them.
inline std::string NotAValidInteger(std::string_view box) {
    return "'" + std::string(box) + "' is not a valid integer value";
}

inline constexpr std::string_view NoDataFileChosen = "Cannot open the data file: no file has been chosen";

inline std::string CannotOpenFile(std::string_view name, std::string_view reason) {
    return "Cannot open file \"" + std::string(name) + "\": " + std::string(reason);
}

inline std::string CannotCopyFile(std::string_view name, std::string_view reason) {
    return "Cannot keep a temporary copy of \"" + std::string(name) +
           "\" to read it again: " + std::string(reason);
}

inline std::string CannotReadFile(std::string_view name, std::string_view reason) {
    return "Cannot read file \"" + std::string(name) + "\": " + std::string(reason);
}

inline std::string FileChangedWhileRead(std::string_view name, std::uint64_t size) {
    return "File \"" + std::string(name) + "\" changed while it was read: it ended before its " +
           std::to_string(size) + " bytes";
}

} // namespace zeltrovan

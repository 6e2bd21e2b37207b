#include "import/ProcessFile.h"

#include "import/FieldRules.h"
#include "import/FitsTable.h"
#include "import/HeaderFields.h"
#include "import/ImportMessages.h"
#include "import/LineReader.h"
#include "import/LineRules.h"
#include "import/ParallelRead.h"
#include "import/ReadSource.h"
#include "import/SettingsCheck.h"
#include "model/Failure.h"
#include "numtext/NumberText.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace zeltrovan {

std::int32_t SkipCount(const std::string& box) {
    const auto parsed = ParseWholeNumber(box);
    if (!parsed) {
        throw TConversionError(NotAValidInteger(box));
    }
    return parsed.Value;
}

namespace {

template <class TRule>
TReadSummary ReadLines(TLineRules<TRule>& lines, TLineReader& reader, TMessageSink& messages) {
    TReadSummary summary;
    while (!reader.AtEnd()) {
        // Whatever else fails inside a pass (a read error, a line that does not convert) is a
        // problem with the data, and what was read so far stays; running out of memory is a
        // failure of the run, not a fault of the file's.
        std::string_view line;
        try {
            line = reader.NextLine();
        } catch (const TFileChangedError&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            return lines.UnreadLine(messages);
        }
        try {
            if (!lines.Line(line, messages, summary)) {
                return summary;
            }
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            return lines.BadLine(line, messages);
        }
    }
    return {};
}

template <class TRule>
TReadSummary ReadSerial(TWorkData& data, TLineReader& reader, std::uint64_t fileSize, const TRule& rule,
                        char decimalSeparator, TMessageSink& messages, bool anyOrder) {
    TLineRules<TRule> lines(data, rule, decimalSeparator, fileSize, anyOrder);
    TReadSummary summary = ReadLines(lines, reader, messages);
    lines.Finish(summary);
    return summary;
}

// FirstLineHoldsLineFeed of the file's first block, for a parallel reading that starts at the
// first line: its reader has not read a block.
bool FileFirstLineHoldsLineFeed(const TDataFile& file) {
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), TLineReader::BlockSize));
    const auto block = std::make_unique<char[]>(size);
    const std::size_t got = file.ReadAt(block.get(), size, 0);
    return zeltrovan::FirstLineHoldsLineFeed(block.get(), block.get() + got);
}

// The rule of fields named by the header: the first line that is neither blank nor a comment,
// read from reader; nullopt, with its message shown, when the header does not name each once.
std::optional<TDelimitedColumns> NamedColumns(TLineReader& reader, const TDelimitedFields& fields,
                                              const TFieldNames& names, TMissingRows missing,
                                              TMessageSink& messages) {
    const TDelimitedColumns splitter(fields);
    while (!reader.AtEnd()) {
        const std::string_view line = reader.NextLine();
        if (TDelimitedColumns::HoldsNoFields(line)) {
            continue;
        }
        TNamedFields named = ResolveFieldNames(fields, names, HeaderNames(splitter, line));
        if (!named.Problem.empty()) {
            messages.ShowMessage(named.Problem);
            return std::nullopt;
        }
        return TDelimitedColumns(named.Fields, missing);
    }
    messages.ShowMessage(std::string(NoHeaderLine));
    return std::nullopt;
}

// The rule a reading applies, made once the lines to skip are behind the reader; nullopt when
// the file refuses it (HeaderRefused).
template <class TRule> struct TGivenRule {
    const TRule& Rule;
    std::optional<TRule> operator()(TLineReader&, TMessageSink&) const { return Rule; }
};

struct THeaderRule {
    const TDelimitedFields& Fields;
    const TFieldNames& Names;
    TMissingRows Missing;
    std::optional<TDelimitedColumns> operator()(TLineReader& reader, TMessageSink& messages) const {
        return NamedColumns(reader, Fields, Names, Missing, messages);
    }
};

template <class TRule, class TMakeRule>
TReadSummary ReadFile(TWorkData& data, TReadSource& source, std::int32_t skip, const TMakeRule& makeRule,
                      char decimalSeparator, TMessageSink& messages, const TReadOptions& options) {
    try {
        TLineReader reader(source.Bytes(), TRule::Ends, options.Progress);
        // Lines skipped past the end of the file are empty; there is no need to count them out.
        reader.KeepLineBytes(0);
        for (std::int32_t skipped = 0; skipped < skip && !reader.AtEnd(); ++skipped) {
            (void)reader.NextLine();
        }
        // A header line is held as far as a line the rule takes, and one byte more.
        reader.KeepLineBytes(std::max(TRule::LongestLine(), TRule::LongestLine() + 1));
        const std::optional<TRule> made = makeRule(reader, messages);
        if (!made) {
            return {TReadEnd::HeaderRefused};
        }
        const TRule& rule = *made;
        reader.KeepLineBytes(rule.LineBytesNeeded());
        const std::uint64_t start = reader.NextLineOffset();
        const TDataFile* const file = source.Seekable();
        // Band labels are numbered as they first come: in file order, one thread.
        const unsigned threads =
            file != nullptr && !rule.ReadsBands() ? ReadingThreads(file->Size() - start, options) : 1;
        TReadSummary summary;
        std::optional<bool> lineFeedFirst;
        if (threads > 1) {
            lineFeedFirst = reader.FirstLineHoldsLineFeed();
            summary = ReadParallel(data, *file, start, threads, rule, decimalSeparator, messages, options);
        } else {
            summary = ReadSerial(data, reader, source.SizeHint(), rule, decimalSeparator, messages,
                                 options.AnyOrder);
            lineFeedFirst = reader.FirstLineHoldsLineFeed();
        }
        // A stream or compressed file that gave no byte has no first line to look at.
        summary.FirstLineHoldsLineFeed =
            TRule::Ends == TLineEnds::CarriageReturn &&
            (lineFeedFirst ? *lineFeedFirst : file != nullptr && FileFirstLineHoldsLineFeed(*file));
        return summary;
    } catch (const TReadCancelled&) {
        return {TReadEnd::Cancelled};
    }
}

TByteOrderMark ByteOrderMarkOf(std::string_view head) noexcept {
    if (head.starts_with("\xef\xbb\xbf")) {
        return TByteOrderMark::Utf8;
    }
    return head.starts_with("\xff\xfe") || head.starts_with("\xfe\xff") ? TByteOrderMark::Utf16
                                                                        : TByteOrderMark::None;
}

// The reading of the source by the options' rule.
TReadSummary ReadByRule(TWorkData& data, TReadSource& source, std::int32_t skip, const TImportBoxes& boxes,
                        char decimalSeparator, TMessageSink& messages, const TReadOptions& options) {
    if (options.Fields && NamesAnyField(options.FieldNames)) {
        return ReadFile<TDelimitedColumns>(data, source, skip,
                                           THeaderRule{*options.Fields, options.FieldNames, options.Missing},
                                           decimalSeparator, messages, options);
    }
    if (options.Fields) {
        const TDelimitedColumns columns(*options.Fields, options.Missing);
        return ReadFile<TDelimitedColumns>(data, source, skip, TGivenRule<TDelimitedColumns>{columns},
                                           decimalSeparator, messages, options);
    }
    const TFixedColumns columns(data.State, IsEndOfLineWord(boxes.Edit4), IsEndOfLineWord(boxes.Edit6));
    if (options.FixedLineEnds == TLineEnds::AnyBreak) {
        const TFixedColumnsAnyBreak anyBreak(columns);
        return ReadFile<TFixedColumnsAnyBreak>(data, source, skip,
                                               TGivenRule<TFixedColumnsAnyBreak>{anyBreak}, decimalSeparator,
                                               messages, options);
    }
    return ReadFile<TFixedColumns>(data, source, skip, TGivenRule<TFixedColumns>{columns}, decimalSeparator,
                                   messages, options);
}

} // namespace

TOutcome Button1Click(TWorkData& data, const TImportBoxes& boxes, char decimalSeparator,
                      TMessageSink& messages, const TReadOptions& options) {
    if (!CheckPositionSettings(data.State, boxes, messages)) {
        return TOutcome::Stopped;
    }
    ProcessDataFile(data, boxes, decimalSeparator, messages, options);
    return TOutcome::Completed;
}

TReadSummary ProcessDataFile(TWorkData& data, const TImportBoxes& boxes, char decimalSeparator,
                             TMessageSink& messages, const TReadOptions& options) {
    // Cleared whenever it holds any point: a lone point of an earlier reading must not be
    // mixed into this one.
    data.Series1.Clear();
    data.Errors.clear();
    data.Bands.clear();
    data.BandNames.clear();
    const std::int32_t skip = SkipCount(boxes.Edit7);
    // An estimate of the series' size that proves too large is given back when the reading
    // ends, however it ends.
    struct TTrimOnExit {
        TSeries& Series;
        ~TTrimOnExit() { Series.TrimCapacity(); }
    } trim{data.Series1};
    std::optional<TReadSource> opened;
    if (options.Bytes != nullptr) {
        opened.emplace(data.State.DataFileName, *options.Bytes);
    } else {
        opened.emplace(data.State.DataFileName, options.Streams);
    }
    TReadSource& source = *opened;
    if (options.Streams && StartsAsFits(source.Head(FitsMagicBytes))) {
        return ReadFitsTable(data, source, options, messages);
    }
    const TByteOrderMark mark =
        options.Streams && skip <= 0 ? ByteOrderMarkOf(source.Head(3)) : TByteOrderMark::None;
    TReadSummary summary = ReadByRule(data, source, skip, boxes, decimalSeparator, messages, options);
    if (summary.End == TReadEnd::BadLine && data.Series1.Count() == 0) {
        summary.ByteOrderMark = mark;
    }
    return summary;
}

} // namespace zeltrovan

#include "import/ParallelRead.h"

#include "import/FieldRules.h"
#include "import/LineBuffer.h"
#include "import/LineReader.h"
#include "import/SeriesFill.h"
#include "import/WorkerTeam.h"
#include "model/UsableCpus.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace zeltrovan {

namespace {

// Below this many bytes a thread of its own does not pay for itself.
constexpr std::uint64_t BytesPerThread = 4u << 20;
constexpr std::size_t DefaultBlockBytes = 1u << 20;
// Blocks in flight per thread, so that uneven blocks even out within a window.
constexpr std::size_t BlocksPerThread = 4;
// Bytes kept before a window from the one before it, so that a block can tell whether its
// first byte starts a line. (A CR LF cut by a window's end needs no look ahead: the line after
// it starts in the next window, whose first block finds where.)
constexpr std::size_t LookBehind = 2;

// How the lines that start in one block ended.
enum class TBlockStop : std::uint8_t {
    None,      // every line read; the last one ends inside the window
    BadLine,   // a line that does not convert
    Decrease,  // the last point's time is below the one before it in the block
    EndOfFile, // byte 26
    Open,      // the last line runs on past the window's end
};

struct TBlock {
    const char* First = nullptr;
    const char* Last = nullptr;
    bool StartsTheData = false;

    bool OwnsLines = false;
    TBlockStop Stop = TBlockStop::None;
    std::vector<double> Times;
    std::vector<double> Values;
    std::string_view FirstTimeText;
    std::size_t FirstLineLength = 0;
    // The last line handled: the stopping line, or the last one read.
    std::string_view LastLine;
    std::string_view LastTimeText;
    const char* OpenStart = nullptr;

    void Reset(const char* first, const char* last, bool startsTheData) {
        First = first;
        Last = last;
        StartsTheData = startsTheData;
        OwnsLines = false;
        Stop = TBlockStop::None;
        Times.clear();
        Values.clear();
        OpenStart = nullptr;
    }
};

// The bytes of one window: [Begin, End) of the data, with LookBehind bytes before Begin.
struct TWindow {
    const char* Begin = nullptr;
    const char* End = nullptr;
    // End is where the lines end: the snapshot's end, not a cut made for reading.
    bool EndsTheData = false;
};

template <TLineEnds Ends> class TLineRules {
  public:
    explicit TLineRules(const TWindow& window) noexcept : FWindow(window) {}

    const char* FindStop(const char* p, const char* last) const noexcept {
        return FindLineStop<Ends>(p, last);
    }

    // Where the line after the line end at stop starts (stop is a CR or an LF that ends a
    // line), or the window's end.
    const char* After(const char* stop) const noexcept {
        const char* next = stop + 1;
        if (*stop == CarriageReturn && next < FWindow.End && *next == LineFeed) {
            ++next;
        }
        return next;
    }

    // The first line start in [first, last), or nullptr; first is not the data's start, and
    // the LookBehind bytes before it are in memory.
    const char* FirstLineStart(const char* first, const char* last) const noexcept {
        // A line start at first or first + 1 shows in the two bytes before first: a CR, or
        // the LF of a CR LF (or any LF, where LF ends lines); reading an LF of a CR LF as an
        // end of its own gives the same start.
        const char* p = first - LookBehind;
        for (;;) {
            const char* const stop = FindStop(p, last);
            if (stop == last || *stop == EndOfFileMark) {
                return nullptr;
            }
            p = After(stop);
            if (p >= first) {
                return p < last ? p : nullptr;
            }
        }
    }

  private:
    const TWindow& FWindow;
};

template <class TRule>
void ConvertBlock(TBlock& block, const TWindow& window, const TRule& rule, char separator) {
    const TLineRules<TRule::Ends> lines(window);
    const char* p = block.StartsTheData ? block.First : lines.FirstLineStart(block.First, block.Last);
    if (p == nullptr) {
        return;
    }
    block.OwnsLines = true;
    bool first = true;
    while (p < block.Last) {
        if (*p == EndOfFileMark) {
            block.Stop = TBlockStop::EndOfFile;
            return;
        }
        const char* const stop = lines.FindStop(p, window.End);
        if (stop == window.End && !window.EndsTheData) {
            block.Stop = TBlockStop::Open;
            block.OpenStart = p;
            return;
        }
        const std::string_view line(p, static_cast<std::size_t>(stop - p));
        const TLineValues values = rule.Convert(line, separator);
        block.LastLine = line;
        block.LastTimeText = values.TimeText;
        if (first) {
            first = false;
            block.FirstLineLength = line.size();
            block.FirstTimeText = values.TimeText;
        }
        if (!values.Converted) {
            block.Stop = TBlockStop::BadLine;
            return;
        }
        const bool decrease = !block.Times.empty() && values.Time < block.Times.back();
        block.Times.push_back(values.Time);
        block.Values.push_back(values.Value);
        if (decrease) {
            block.Stop = TBlockStop::Decrease;
            return;
        }
        if (stop == window.End) {
            return;
        }
        if (*stop == EndOfFileMark) {
            block.Stop = TBlockStop::EndOfFile;
            return;
        }
        p = lines.After(stop);
    }
}

// The ordered pass: each line's outcome taken in file order.
template <class TRule> class TOrderedPass {
  public:
    TOrderedPass(TWorkData& data, const TRule& rule, char separator, std::uint64_t fileSize)
        : FData(data), FFill(data), FRule(rule), FSeparator(separator), FFileSize(fileSize) {}

    // A line read whole, outside the blocks: the one that ran across windows. False when it
    // ended the reading.
    bool Line(std::string_view line, TMessageSink& messages, TReadSummary& summary) {
        FRule.NoteLineRead(FData.State, line.size());
        const TLineValues values = FRule.Convert(line, FSeparator);
        if (!values.Converted) {
            summary = BadLine(line, messages);
            return false;
        }
        SizeOnce(line.size());
        if (!FFill.Accept(values.Time, values.Value)) {
            summary = FFill.TimeDecreased(messages, values.TimeText);
            return false;
        }
        FFirstLine = false;
        return true;
    }

    // The lines of one block; false when they ended the reading.
    bool Block(const TBlock& block, TMessageSink& messages, TReadSummary& summary) {
        const std::size_t count = block.Times.size();
        if (count != 0) {
            SizeOnce(block.FirstLineLength);
            if (!FFill.Accept(block.Times[0], block.Values[0])) {
                FRule.NoteLineRead(FData.State, block.FirstLineLength);
                summary = FFill.TimeDecreased(messages, block.FirstTimeText);
                return false;
            }
            FFirstLine = false;
            const std::size_t inOrder = block.Stop == TBlockStop::Decrease ? count - 1 : count;
            if (inOrder > 1) {
                FFill.AcceptInOrder(block.Times.data() + 1, block.Values.data() + 1, inOrder - 1);
            }
        }
        if (block.OwnsLines && (count != 0 || block.Stop == TBlockStop::BadLine)) {
            FRule.NoteLineRead(FData.State, block.LastLine.size());
        }
        switch (block.Stop) {
        case TBlockStop::Decrease:
            (void)FFill.Accept(block.Times[count - 1], block.Values[count - 1]);
            summary = FFill.TimeDecreased(messages, block.LastTimeText);
            return false;
        case TBlockStop::BadLine:
            summary = BadLine(block.LastLine, messages);
            return false;
        case TBlockStop::EndOfFile:
            summary = {};
            return false;
        case TBlockStop::None:
        case TBlockStop::Open:
            return true;
        }
        return true;
    }

  private:
    void SizeOnce(std::size_t lineLength) {
        if (!FSized) {
            FSized = true;
            FFill.PreSize(FFileSize, lineLength);
        }
    }

    TReadSummary BadLine(std::string_view line, TMessageSink& messages) const {
        const char other = OtherSeparator(FSeparator);
        return FFill.BadLine(messages, FFirstLine && other != '\0' && FRule.Convert(line, other).Converted);
    }

    TWorkData& FData;
    TSeriesFill FFill;
    const TRule& FRule;
    char FSeparator;
    std::uint64_t FFileSize;
    bool FSized = false;
    bool FFirstLine = true;
};

} // namespace

unsigned ReadingThreads(std::uint64_t bytesLeft, const TReadOptions& options) noexcept {
    if (options.Threads != 0) {
        return options.Threads;
    }
    const std::uint64_t useful = bytesLeft / BytesPerThread;
    return static_cast<unsigned>(std::clamp<std::uint64_t>(useful, 1, UsableCpuCount()));
}

template <class TRule>
TReadSummary ReadParallel(TWorkData& data, const TDataFile& file, std::uint64_t start, unsigned threads,
                          const TRule& rule, char decimalSeparator, TMessageSink& messages,
                          const TReadOptions& options) {
    const std::size_t blockBytes =
        std::max(options.BlockBytes != 0 ? options.BlockBytes : DefaultBlockBytes, LookBehind);
    const std::size_t blockCount = std::size_t{threads} * BlocksPerThread;
    const std::size_t windowBytes = blockBytes * blockCount;
    const std::uint64_t dataEnd = file.Size();
    const std::unique_ptr<char[]> buffer(new char[LookBehind + windowBytes]);
    char* const bytes = buffer.get() + LookBehind;
    std::vector<TBlock> blocks(blockCount);
    std::vector<std::size_t> got(blockCount);
    TWorkerTeam team(threads);
    TOrderedPass<TRule> pass(data, rule, decimalSeparator, dataEnd);
    TWindow window;
    const TLineRules<TRule::Ends> lines(window);
    TLineBuffer carry;
    bool carrying = false;
    TReadSummary summary;

    for (std::uint64_t offset = start; offset < dataEnd; offset += windowBytes) {
        // The window's bytes, a block a task.
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(windowBytes, dataEnd - offset));
        const std::size_t reads = (wanted + blockBytes - 1) / blockBytes;
        std::atomic<std::size_t> nextRead{0};
        team.Run([&](unsigned) {
            for (std::size_t i; (i = nextRead++) < reads;) {
                const std::size_t from = i * blockBytes;
                got[i] = file.ReadAt(bytes + from, std::min(blockBytes, wanted - from), offset + from);
            }
        });
        // Up to the first short read, where the file ended before its snapshot size.
        std::size_t available = 0;
        for (std::size_t i = 0; i < reads; ++i) {
            available += got[i];
            if (got[i] != std::min(blockBytes, wanted - i * blockBytes)) {
                break;
            }
        }
        const bool changed = available != wanted;
        const std::size_t windowData = available;
        window = {bytes, bytes + windowData, !changed && offset + windowData == dataEnd};
        if (options.Progress != nullptr && !options.Progress->Advance(offset + windowData, dataEnd)) {
            throw TReadCancelled{};
        }

        const std::size_t used = (windowData + blockBytes - 1) / blockBytes;
        for (std::size_t i = 0; i < used; ++i) {
            blocks[i].Reset(bytes + i * blockBytes, bytes + std::min(windowData, (i + 1) * blockBytes),
                            offset == start && i == 0);
        }
        std::atomic<std::size_t> nextBlock{0};
        team.Run([&](unsigned) {
            for (std::size_t i; (i = nextBlock++) < used;) {
                ConvertBlock(blocks[i], window, rule, decimalSeparator);
            }
        });

        bool blocksLeft = true;
        if (carrying) {
            // The line that ran on past the last window ends at the first line end here.
            const char* const stop = lines.FindStop(window.Begin, window.End);
            carry.Append(window.Begin, stop);
            if (stop != window.End || window.EndsTheData) {
                carrying = false;
                if (!pass.Line(carry.View(), messages, summary)) {
                    return summary;
                }
                if (stop != window.End && *stop == EndOfFileMark) {
                    return {};
                }
            } else {
                blocksLeft = false;
            }
        }
        for (std::size_t i = 0; blocksLeft && i < used; ++i) {
            if (!pass.Block(blocks[i], messages, summary)) {
                return summary;
            }
            if (blocks[i].Stop == TBlockStop::Open) {
                carry.Clear();
                carry.Append(blocks[i].OpenStart, window.End);
                carrying = true;
                blocksLeft = false;
            }
        }
        if (changed) {
            file.FailChanged();
        }
        std::copy(window.End - LookBehind, window.End, buffer.get());
    }
    return summary;
}

template TReadSummary ReadParallel(TWorkData&, const TDataFile&, std::uint64_t, unsigned,
                                   const TFixedColumns&, char, TMessageSink&, const TReadOptions&);
template TReadSummary ReadParallel(TWorkData&, const TDataFile&, std::uint64_t, unsigned,
                                   const TDelimitedColumns&, char, TMessageSink&, const TReadOptions&);

} // namespace zeltrovan
